// The data-file reader as a whole, on any text: header, values and zero
// fill, against a reading of its own with strtol and strtod (which "%d" and
// "%lg" are defined by).
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/data_file.h"

namespace {

bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const datafile::DataText parsed = datafile::parse_data_text(text);

    // The count: a decimal integer after blanks, followed by a blank or the
    // end; one out of the int range is no count at all.
    const char* at = text.c_str();
    char* stop = nullptr;
    errno = 0;
    const long count = std::strtol(at, &stop, 10);
    const bool ends_plainly = stop == text.c_str() + text.size() ||
                              (*stop != '\0' && std::isspace(static_cast<unsigned char>(*stop)));
    const bool readable = stop != at && errno == 0 && count >= INT_MIN && count <= INT_MAX &&
                          ends_plainly;
    check(parsed.count_valid == (readable && count > 0));
    if (!parsed.count_valid) {
        check(!parsed.data);
        return 0;
    }
    check(parsed.count == count);
    long long n = 1;
    while (n < count) n *= 2;
    check(parsed.n == n);
    check(parsed.data.has_value() == (static_cast<std::size_t>(n) <= datafile::max_points));
    if (!parsed.data) return 0;

    const datafile::LoadedData& loaded = *parsed.data;
    check(loaded.n == static_cast<std::size_t>(n) && loaded.values.size() == static_cast<std::size_t>(n));
    // Minimum, maximum, then the values; the first field that does not read
    // ends the reading, and every place not read holds 0.0.
    std::vector<double> expected(static_cast<std::size_t>(n), 0.0);
    double header[2] = {0.0, 0.0};
    bool reading = true;
    for (long field = 0; reading && field < count + 2; ++field) {
        at = stop;
        double value = std::strtod(at, &stop);
        reading = stop != at;
        if (!reading) break;
        if (field < 2) {
            header[field] = value;
        } else {
            expected[static_cast<std::size_t>(field - 2)] = value;
        }
    }
    check(same(loaded.header_min, header[0]) && same(loaded.header_max, header[1]));
    for (std::size_t i = 0; i < expected.size(); ++i) check(same(loaded.values[i], expected[i]));
    return 0;
}
