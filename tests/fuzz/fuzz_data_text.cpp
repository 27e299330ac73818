// The data file's number reads against strtod, which "%lg" is defined by:
// every read must stop where strtod stops and give the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafile/data_file.h"
#include "datafile/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;  // strtod would stop there
    std::size_t position = 0;
    for (int reads = 0; reads < 64; ++reads) {
        const char* start = text.c_str() + position;
        char* stop = nullptr;
        double expected = std::strtod(start, &stop);
        double value = 0.0;
        std::size_t next = position;
        bool read = datafile::read_number(text, next, value);
        if (read != (stop != start)) std::abort();
        if (!read) break;
        if (next != static_cast<std::size_t>(stop - text.c_str())) std::abort();
        bool same = std::isnan(expected) ? std::isnan(value) && std::signbit(value) == std::signbit(expected)
                                         : std::memcmp(&value, &expected, sizeof value) == 0;
        if (!same) std::abort();
        position = next;
    }
    return 0;
}
