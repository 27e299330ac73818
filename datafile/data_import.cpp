#include "datafile/data_import.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "datafile/column_text.h"
#include "datafile/data_file.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "datafile/point_range.h"
#include "datafile/sound_file.h"
#include "platform/file_handle.h"
#include "platform/safe_file.h"

namespace datafile {

namespace {

// Bytes looked at to tell a sound file from text.
constexpr std::size_t sniffed_bytes = 4096;

bool starts_with(TextStream& stream, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (stream_peek(stream, i) != static_cast<unsigned char>(bytes[i])) return false;
    }
    return true;
}

// Sound files begin with a magic word, and every format libsndfile reads
// has zero bytes in its header; text has neither.
bool looks_binary(TextStream& stream) {
    constexpr std::array<std::string_view, 8> magic = {"RIFF", "RIFX", "RF64", "FORM", "fLaC", "OggS", ".snd", "caff"};
    for (std::string_view word : magic) {
        if (starts_with(stream, word)) return true;
    }
    for (std::size_t i = 0; i < sniffed_bytes; ++i) {
        const int c = stream_peek(stream, i);
        if (c < 0) return false;
        if (c == 0) return true;
    }
    return false;
}

Imported import_sound(int fd, const ImportOptions& options) {
    if (!options.column.empty()) {
        return refused_import("--column is for text files; a sound file's channel is chosen with --channel");
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return refused_import("a sound file must be read from a file, not from a pipe");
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
    imported.channels = sound.channels;
    std::vector<std::string> notices = {
        sound.format + ", " + std::to_string(sound.channels) + (sound.channels == 1 ? " channel" : " channels") +
            ": took channel " + std::to_string(channel)};
    // A header's rate of 0 gives no interval; none is taken or shown.
    if (sound.sample_rate > 0) {
        imported.interval = 1.0 / sound.sample_rate;
        notices.push_back("sample rate " + std::to_string(sound.sample_rate) + " Hz: sampling interval " +
                          printed_number(*imported.interval) + " s");
    } else {
        notices.push_back("sample rate " + std::to_string(sound.sample_rate) +
                          " Hz gives no sampling interval: none taken");
    }
    notices.insert(notices.end(), imported.notices.begin(), imported.notices.end());
    imported.notices = std::move(notices);
    return imported;
}

}  // namespace

Imported import_descriptor(int fd, const ImportOptions& options) {
    if (std::string refusal = count_refusal(options); !refusal.empty()) return refused_import(refusal);
    TextStream stream = stream_over_descriptor(fd);
    if (starts_with(stream, "\xFF\xFE") || starts_with(stream, "\xFE\xFF")) {
        return refused_import("the file is UTF-16 text: save it as UTF-8 (or ASCII) text");
    }
    if (looks_binary(stream)) return import_sound(fd, options);
    if (stream.error != 0) return refused_import("reading failed: " + platform::file_error_text(stream.error));
    // A spreadsheet's UTF-8 text may begin with a byte-order mark.
    if (starts_with(stream, "\xEF\xBB\xBF")) stream_skip(stream, 3);
    return read_column_text(stream, options);
}

Imported import_file(const std::string& path, const ImportOptions& options) {
    int error = 0;
    platform::FileDescriptor file(platform::open_regular_for_reading(path, error));
    if (file.fd < 0) return refused_import("cannot be opened: " + platform::file_error_text(error));
    return import_descriptor(file.fd, options);
}

std::string imported_data_file(const Imported& imported) {
    return data_file_text(imported.values, imported.values.size());
}

}  // namespace datafile
