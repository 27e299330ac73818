// What every floor program does to save a file as korvane does: write a
// temporary file beside it, fsync it, rename it over the name and fsync
// the directory, so that the comparison is made at the same durability.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bench_jobs {

inline bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

inline bool durable_replace(const std::string& path, std::string_view text) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

// One number as korvane writes it: "%lg".
inline void append_number(std::string& text, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, result.ptr);
}

// A data file: "count minimum maximum", then one value a line.
template <class Values>
std::string data_file_text(const Values& values, std::size_t count) {
    double minimum = count > 0 ? values[0] : 0.0, maximum = minimum;
    for (std::size_t i = 1; i < count; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
    std::string text = std::to_string(count);
    text.reserve(count * 14 + 32);
    text += ' ';
    append_number(text, minimum);
    text += ' ';
    append_number(text, maximum);
    text += '\n';
    for (std::size_t i = 0; i < count; ++i) {
        append_number(text, values[i]);
        text += '\n';
    }
    return text;
}

}  // namespace bench_jobs
