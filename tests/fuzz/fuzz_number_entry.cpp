// The conversion of a typed number: any line of up to 79 characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/prompts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size < 79 ? size : 79);
    double value = console::parse_number(line);
    // A line that starts with no number at all gives 0.0.
    if (line.find_first_of("0123456789") == std::string::npos && !std::isnan(value) &&
        !std::isinf(value) && value != 0.0) {
        std::abort();
    }
    // A positive-number prompt takes only what it can compute with.
    if (const auto positive = console::parse_positive_number(line)) {
        if (!(*positive > 0.0) || !std::isfinite(*positive)) std::abort();
    }
    return 0;
}
