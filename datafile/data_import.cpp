/*
 * Turns a text table or a sound, given as a path, an open descriptor or a stream, into one series
 * of values with notices, or into a refusal that says why not. Every entry ends in import_stream,
 * which peeks at the first bytes and hands the input to import_sound or to read_column_text. Sound
 * needs a descriptor that can seek: one that can be rewound is used directly, while a pipe or a
 * sound in memory is first copied to an unnamed temporary file. Peeking must not consume anything
 * before that choice, since both the rewind and the copy count on the first bytes still being
 * there.
 */
#include "datafile/data_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// The bytes are only peeked at, so a failed match leaves the stream as it was for the next test or
// reader.
bool starts_with(TextStream& stream, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Without the cast a byte such as 0xFF would be negative where char is signed and would
        // not equal the peeked value.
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
    // A relative TMPDIR is ignored, as is an empty one.
    const std::string directory = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    // O_TMPFILE makes a file that never has a name, and O_EXCL keeps it from being linked to one
    // later. Not every file system supports this, hence the named file below, unlinked as soon as
    // it is open.
    platform::FileDescriptor file(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
    if (file.fd >= 0) return file;
    std::string name = directory + "/korvane-sound-XXXXXX";
    // mkostemp replaces the X's in place, so name holds the real path for the unlink.
    file = platform::FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (file.fd < 0) {
        error = errno;
        return file;
    }
    ::unlink(name.c_str());
    return file;
}

// A write may take only part of the bytes: if 4096 of 65536 go out, the loop carries on with the
// other 61440. On failure the caller reads errno, so nothing may disturb it before then.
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
        // Counted before writing, so the file never grows past spool_limit; a sound of exactly
        // that size still passes.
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
    // Bytes already peeked at sit in the window and cannot be read from a pipe again, so they must
    // go out first. A stream over memory has only its window.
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

std::uint32_t little_endian(const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    // Goes from the last byte down: 0x44 0xAC gives 0xAC44, which is 44100.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// A WAV file cut short: its data chunk declares more bytes than the file
// holds. libsndfile then reads what is there without a word; a stream whose
// writer could not know its length (a pipe) declares the largest size, or
// none, and is read to its end. The frames declared and those held, when
// the file is cut short.
std::optional<std::pair<std::uint64_t, std::uint64_t>> cut_short_wav(int fd) {
    // Nothing here refuses a file: whatever is not plainly a cut WAV gives nullopt and is left to
    // libsndfile. The reads use pread, which keeps the descriptor at its start for
    // read_sound_channel.
    struct stat status{};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    const auto file_size = static_cast<std::uint64_t>(status.st_size);
    unsigned char head[12];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return std::nullopt;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return std::nullopt;
    std::uint32_t block_align = 0;
    for (std::uint64_t at = 12; at + 8 <= file_size && at < (1u << 20);) {
        unsigned char chunk[8];
        if (::pread(fd, chunk, sizeof chunk, static_cast<off_t>(at)) != 8) return std::nullopt;
        const std::uint32_t size = little_endian(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 14) {
            unsigned char format[14];
            if (::pread(fd, format, sizeof format, static_cast<off_t>(at + 8)) != 14) return std::nullopt;
            // Bytes 12 and 13 of the format chunk give the size of one frame, all channels
            // together.
            block_align = little_endian(format + 12, 2);
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            // Cannot wrap below zero, as the loop runs only while at + 8 is within the file.
            const std::uint64_t held = file_size - (at + 8);
            const bool unknown_length = size == 0 || size >= 0x7FFF0000u;
            if (unknown_length || held >= size || block_align == 0) return std::nullopt;
            // With 4-byte frames, 400000 bytes declared and 100000 held give 100000 and 25000
            // frames.
            return std::make_pair(std::uint64_t{size} / block_align, held / block_align);
        }
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 26. The sum
        // is 64-bit, so a huge size cannot wrap and send the walk backwards.
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return std::nullopt;
}

Imported import_sound(int fd, const ImportOptions& options) {
    // `fd` stands at the start of a file libsndfile can seek in.
    if (!options.column.empty()) {
        return refused_import("--column is for text files; a sound file's channel is chosen with --channel");
    }
    if (const auto cut = cut_short_wav(fd)) {
        return refused_import("the sound ends after " + std::to_string(cut->second) + " frames, before the " +
                              std::to_string(cut->first) + " its header gives");
    }

    // A channel of 0 or less selects the first; channels count from 1.
    const int channel = options.channel > 0 ? options.channel : 1;
    SoundChannel sound = read_sound_channel(fd, channel, options.from, points_to_keep(options));
    // An error with no channel count means the header was not understood; with one, the failure
    // came later and is reported as a failed read.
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
    // The subtraction is unsigned, so it must stay after range_refusal. Of 1000 frames, starting
    // at 900 with 500 to keep, min(500, 100) expects 100 values.
    const std::size_t expected = std::min(points_to_keep(options), frames - options.from);
    if (sound.values.size() < expected) {
        return refused_import("the sound ends after " + std::to_string(options.from + sound.values.size()) +
                       " frames, before the " + std::to_string(frames) + " its header gives");
    }
    // Floating-point sound can hold NaN or infinity; a single one refuses the import. Frames are
    // numbered from 0 at the file's start, hence options.from is added.
    for (std::size_t i = 0; i < sound.values.size(); ++i) {
        if (!std::isfinite(sound.values[i])) {
            return refused_import("frame " + std::to_string(options.from + i) + " of channel " + std::to_string(channel) +
                           " is not a finite number");
        }
    }
    imported.values = std::move(sound.values);
    imported.channels = sound.channels;
    std::vector<std::string> notices = {
        sound.format + ", " + std::to_string(sound.channels) + (sound.channels == 1 ? " channel" : " channels") +
            ": took channel " + std::to_string(channel)};
    // A header's rate of 0 gives no interval; none is taken or shown.
    if (sound.sample_rate > 0) {
        // A rate of 8000 Hz gives 0.000125 seconds.
        imported.interval = 1.0 / sound.sample_rate;
        notices.push_back(rate_notice(sound.sample_rate, *imported.interval));
    } else {
        notices.push_back("sample rate " + std::to_string(sound.sample_rate) +
                          " Hz gives no sampling interval: none taken");
    }
    // The range's notices were gathered first but are shown after those on format and rate.
    notices.insert(notices.end(), imported.notices.begin(), imported.notices.end());
    imported.notices = std::move(notices);
    return imported;
}

}  // namespace

Imported import_stream(TextStream& stream, const ImportOptions& options) {
    // Options that cannot be met are refused before any input is read.
    if (std::string refusal = count_refusal(options); !refusal.empty()) return refused_import(refusal);
    if (starts_with(stream, "\xFF\xFE") || starts_with(stream, "\xFE\xFF")) {
        return refused_import("the file is UTF-16 text: save it as UTF-8 (or ASCII) text");
    }
    if (input_kind(stream) == InputKind::sound) {
        // Peeking has already moved the descriptor on, so it is rewound; that fails on a pipe,
        // which falls through to the copy. Once bytes have been consumed, the start of the file is
        // no longer the start of this stream.
        if (stream.fd >= 0 && stream.consumed == 0 && ::lseek(stream.fd, 0, SEEK_SET) == 0) {
            return import_sound(stream.fd, options);
        }
        // A pipe, or a sound held in memory: libsndfile reads a file.
        std::string refusal;
        // Must outlive import_sound, as the unnamed file vanishes when its descriptor closes.
        const platform::FileDescriptor file = spooled(stream, refusal);
        if (file.fd < 0) return refused_import(refusal);
        return import_sound(file.fd, options);
    }
    // Checked after the peeks, which do the reading: a failed read would otherwise pass for a
    // short text.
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
    // Opened with a single attempt, unlike read_data_file, and only a regular file is accepted.
    platform::FileDescriptor file(platform::open_regular_for_reading(path, error));
    if (file.fd < 0) return refused_import("cannot be opened: " + platform::file_error_text(error));
    return import_descriptor(file.fd, options);
}

}  // namespace datafile
