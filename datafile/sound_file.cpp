/*
 * Reads one channel out of a sound file's interleaved frames, calling libsndfile through function
 * pointers found at run time. read_sound_channel makes sure the library is there, opens the
 * descriptor and records the file's description, then moves to the first wanted frame and copies
 * samples chunk by chunk. One buffer serves both the skipping and the reading, and the handle
 * closes itself on every return.
 */
#include "datafile/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/shared_library.h"

namespace datafile {

namespace {

// libsndfile, loaded on the first sound file read (see
// platform/shared_library.h): it brings the codecs' libraries with it.
struct SoundLibrary {
    // decltype takes each pointer's type from sndfile.h without using the function itself, so
    // these members add no link-time need for the library.
    decltype(&sf_open_fd) open_fd = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_command) command = nullptr;
    decltype(&sf_seek) seek = nullptr;
    decltype(&sf_readf_double) readf_double = nullptr;
    decltype(&sf_error) error = nullptr;
};

constexpr const char* sound_library_name = "libsndfile.so.1";

// The library's functions, loaded on the first call; nullptr when it
// cannot be loaded.
const SoundLibrary* sound_library() {
    using platform::find_function;
    return platform::load_functions<SoundLibrary>(sound_library_name, [](void* library, SoundLibrary& f) {
        return find_function(library, "sf_open_fd", f.open_fd) && find_function(library, "sf_close", f.close) &&
               find_function(library, "sf_strerror", f.strerror) && find_function(library, "sf_command", f.command) &&
               find_function(library, "sf_seek", f.seek) && find_function(library, "sf_readf_double", f.readf_double) &&
               find_function(library, "sf_error", f.error);
    });
}

// Every call below goes through the loaded library; read_sound_channel
// loads it before anything else.
const SoundLibrary& sf() { return *sound_library(); }

// unique_ptr calls this only for a non-null handle, so a failed open is never closed.
struct SoundCloser {
    void operator()(SNDFILE* file) const { sf().close(file); }
};
using SoundHandle = std::unique_ptr<SNDFILE, SoundCloser>;

// Frames read at a time: about half a megabyte of samples whatever the
// number of channels.
constexpr sf_count_t chunk_samples = 65536;

// The command looks up info.format and fills in the name; an unknown format gives an empty string.
std::string format_name(SNDFILE* file, int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf().command(file, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) return {};
    return info.name;
}

std::string describe(SNDFILE* file, const SF_INFO& info) {
    std::string major = format_name(file, info.format & SF_FORMAT_TYPEMASK);
    std::string sub = format_name(file, info.format & SF_FORMAT_SUBMASK);
    if (major.empty()) return sub;
    return sub.empty() ? major : major + ", " + sub;
}

// Moves to frame `from`, reading past the frames where the file cannot seek.
bool skip_to(SNDFILE* file, const SF_INFO& info, sf_count_t from, std::vector<double>& buffer) {
    if (from == 0) return true;
    if (info.seekable && sf().seek(file, from, SEEK_SET) == from) return true;
    // The buffer was sized as whole frames, so this gives back the caller's chunk. Skipping 100000
    // stereo frames takes three reads of 32768 and one of 1696.
    const sf_count_t chunk = static_cast<sf_count_t>(buffer.size()) / info.channels;
    for (sf_count_t left = from; left > 0;) {
        const sf_count_t got = sf().readf_double(file, buffer.data(), std::min(left, chunk));
        if (got <= 0) return false;
        left -= got;
    }
    return true;
}

}  // namespace

SoundChannel read_sound_channel(int fd, int channel, std::size_t from, std::size_t take) {
    SoundChannel result;
    if (sound_library() == nullptr) {
        result.error = std::string("cannot load ") + sound_library_name;
        return result;
    }
    SF_INFO info{};
    // SF_FALSE keeps sf_close from closing the descriptor, which belongs to the caller.
    SoundHandle file(sf().open_fd(fd, SFM_READ, &info, SF_FALSE));
    if (!file) {
        // With no handle to ask, a null pointer gets the reason for the failed open.
        result.error = sf().strerror(nullptr);
        return result;
    }
    result.frames = info.frames;
    result.channels = info.channels;
    result.sample_rate = info.samplerate;
    result.format = describe(file.get(), info);
    // Returns with the description filled in, no values and no error, so the caller can tell the
    // cause from frames and channels. Negative frames are caught before the cast would turn them
    // into a huge count, and passing the channel test means channels is at least 1, so the
    // division below is sound.
    if (channel < 1 || channel > info.channels || info.frames < 0 ||
        from >= static_cast<std::size_t>(info.frames)) {
        return result;
    }
    const sf_count_t chunk = std::max<sf_count_t>(1, chunk_samples / info.channels);
    std::vector<double> buffer(static_cast<std::size_t>(chunk * info.channels));
    if (!skip_to(file.get(), info, static_cast<sf_count_t>(from), buffer)) {
        result.error = sf().strerror(file.get());
        return result;
    }
    // from is below frames here, so the subtraction cannot wrap, and an oversized take shrinks to
    // what the file says is left.
    const std::size_t wanted = std::min(take, static_cast<std::size_t>(info.frames) - from);
    result.values.reserve(wanted);
    while (result.values.size() < wanted) {
        const sf_count_t asked = std::min<sf_count_t>(chunk, static_cast<sf_count_t>(wanted - result.values.size()));
        const sf_count_t got = sf().readf_double(file.get(), buffer.data(), asked);
        if (got <= 0) break;
        for (sf_count_t frame = 0; frame < got; ++frame) {
            // Samples lie frame after frame: channel 2 of stereo frame 2 is at 2 * 2 + 2 - 1 = 5.
            result.values.push_back(buffer[static_cast<std::size_t>(frame * info.channels + channel - 1)]);
        }
    }
    // A file that merely ends early gives fewer values and no error; after a read error the values
    // already copied stay beside the message.
    if (result.values.size() < wanted && sf().error(file.get()) != SF_ERR_NO_ERROR) {
        result.error = sf().strerror(file.get());
    }
    return result;
}

}  // namespace datafile
