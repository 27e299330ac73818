#include "datafile/data_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/column_text.h"
#include "datafile/data_file.h"
#include "datafile/input_kind.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "datafile/point_range.h"
#include "datafile/sound_file.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"

namespace datafile {

namespace {

bool starts_with(TextStream& stream, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (stream_peek(stream, i) != static_cast<unsigned char>(bytes[i])) return false;
    }
    return true;
}

// The most a sound on a pipe may take on disk: 2^24 frames of eight
// channels of 32 bits, and room for the header. More is refused rather
// than spooled without end.
constexpr std::size_t spool_limit = (std::size_t{1} << 29) + (std::size_t{1} << 20);

// A file that no name reaches, in $TMPDIR (else /tmp), for the bytes of a
// pipe: gone when closed, whatever way the program ends.
platform::FileDescriptor unnamed_file(int& error) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string directory = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    platform::FileDescriptor file(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
    if (file.fd >= 0) return file;
    std::string name = directory + "/korvane-sound-XXXXXX";
    file = platform::FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (file.fd < 0) {
        error = errno;
        return file;
    }
    ::unlink(name.c_str());
    return file;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The stream's bytes, those in its window and the rest of its descriptor,
// copied into an unnamed file standing at its start; the reason on failure.
platform::FileDescriptor spooled(TextStream& stream, std::string& refusal) {
    int error = 0;
    platform::FileDescriptor file = unnamed_file(error);
    if (file.fd < 0) {
        refusal = "a sound on a pipe needs a temporary file: " + platform::file_error_text(error);
        return file;
    }
    std::size_t total = 0;
    std::vector<char> buffer(1 << 16);
    const auto put = [&](const char* bytes, std::size_t size) {
        total += size;
        if (total > spool_limit) {
            refusal = "the sound on the pipe runs past " + std::to_string(spool_limit) +
                      " bytes, more than 16777216 frames need: save it to a file";
            return false;
        }
        if (!write_all(file.fd, bytes, size)) {
            refusal = "writing the sound to a temporary file failed: " + platform::file_error_text(errno);
            return false;
        }
        return true;
    };
    const char* window = stream.fd >= 0 ? stream.buffer.data() : stream.data;
    if (!put(window + stream.begin, stream.end - stream.begin)) return platform::FileDescriptor();
    if (stream.fd >= 0 && !stream.drained) {
        for (;;) {
            const ssize_t got = ::read(stream.fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                refusal = "reading failed: " + platform::file_error_text(errno);
                return platform::FileDescriptor();
            }
            if (got == 0) break;
            if (!put(buffer.data(), static_cast<std::size_t>(got))) return platform::FileDescriptor();
        }
    }
    if (::lseek(file.fd, 0, SEEK_SET) != 0) {
        refusal = "reading the temporary file failed: " + platform::file_error_text(errno);
        return platform::FileDescriptor();
    }
    return file;
}

Imported import_sound(int fd, const ImportOptions& options) {
    // `fd` stands at the start of a file libsndfile can seek in.
    if (!options.column.empty()) {
        return refused_import("--column is for text files; a sound file's channel is chosen with --channel");
    }

    const int channel = options.channel > 0 ? options.channel : 1;
    SoundChannel sound = read_sound_channel(fd, channel, options.from, points_to_keep(options));
    if (!sound.error.empty() && sound.channels == 0) {
        return refused_import("not a format korvane reads (libsndfile: " + sound.error + ")");
    }
    if (!sound.error.empty()) return refused_import("reading the sound failed (libsndfile: " + sound.error + ")");
    if (channel > sound.channels) {
        return refused_import("channel " + std::to_string(channel) + " is out of range: the file has " +
                       std::to_string(sound.channels) + (sound.channels == 1 ? " channel" : " channels"));
    }
    if (sound.frames <= 0) return refused_import("the sound file holds no frames");
    Imported imported;
    const std::size_t frames = static_cast<std::size_t>(sound.frames);
    if (std::string refusal = range_refusal(frames, options, imported.notices); !refusal.empty()) {
        return refused_import(refusal);
    }
    const std::size_t expected = std::min(points_to_keep(options), frames - options.from);
    if (sound.values.size() < expected) {
        return refused_import("the sound ends after " + std::to_string(options.from + sound.values.size()) +
                       " frames, before the " + std::to_string(frames) + " its header gives");
    }
    for (std::size_t i = 0; i < sound.values.size(); ++i) {
        if (!std::isfinite(sound.values[i])) {
            return refused_import("frame " + std::to_string(options.from + i) + " of channel " + std::to_string(channel) +
                           " is not a finite number");
        }
    }
    imported.values = std::move(sound.values);
    imported.interval = 1.0 / sound.sample_rate;
    std::vector<std::string> notices = {
        sound.format + ", " + std::to_string(sound.channels) + (sound.channels == 1 ? " channel" : " channels") +
            ": took channel " + std::to_string(channel),
        rate_notice(sound.sample_rate, *imported.interval)};
    notices.insert(notices.end(), imported.notices.begin(), imported.notices.end());
    imported.notices = std::move(notices);
    return imported;
}

}  // namespace

Imported import_stream(TextStream& stream, const ImportOptions& options) {
    if (std::string refusal = count_refusal(options); !refusal.empty()) return refused_import(refusal);
    if (starts_with(stream, "\xFF\xFE") || starts_with(stream, "\xFE\xFF")) {
        return refused_import("the file is UTF-16 text: save it as UTF-8 (or ASCII) text");
    }
    if (input_kind(stream) == InputKind::sound) {
        if (stream.fd >= 0 && stream.consumed == 0 && ::lseek(stream.fd, 0, SEEK_SET) == 0) {
            return import_sound(stream.fd, options);
        }
        // A pipe, or a sound held in memory: libsndfile reads a file.
        std::string refusal;
        const platform::FileDescriptor file = spooled(stream, refusal);
        if (file.fd < 0) return refused_import(refusal);
        return import_sound(file.fd, options);
    }
    if (stream.error != 0) return refused_import("reading failed: " + platform::file_error_text(stream.error));
    // A spreadsheet's UTF-8 text may begin with a byte-order mark.
    if (starts_with(stream, "\xEF\xBB\xBF")) stream_skip(stream, 3);
    return read_column_text(stream, options);
}

Imported import_descriptor(int fd, const ImportOptions& options) {
    TextStream stream = stream_over_descriptor(fd);
    return import_stream(stream, options);
}

Imported import_file(const std::string& path, const ImportOptions& options) {
    int error = 0;
    platform::FileDescriptor file(platform::open_regular_for_reading(path, error));
    if (file.fd < 0) return refused_import("cannot be opened: " + platform::file_error_text(error));
    return import_descriptor(file.fd, options);
}

std::string imported_data_file(const Imported& imported, Digits digits) {
    return data_file_text(imported.values, imported.values.size(), digits);
}

}  // namespace datafile
