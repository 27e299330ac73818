// The formatter against the C library's printf, over every 32-bit float
// (each as the double it widens to) and over random doubles, at "%lg" and
// at a digit count of each from 1 to 17; the shortest text against
// std::to_chars, byte for byte, and it must read back to the same double.
// Too long for the tests: run it once after a change to the formatter, and
// state the result in doc/benchmarks.md.
//   korvane_number_check [RANDOM_DOUBLES] [THREADS] [shortest]
// ("shortest": that form alone, which takes a fraction of the time)
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "datafile/number_text.h"

namespace {

// Set by a third argument "shortest": only the shortest form is checked.
bool shortest_only = false;

struct Tally {
    std::atomic<std::uint64_t> checked{0};
    std::atomic<std::uint64_t> mismatches{0};
};

// A precision of 0 stands for the shortest text.
void report_mismatch(Tally& tally, double value, int precision, const char* expected, const char* got) {
    if (tally.mismatches.fetch_add(1) < 20) {
        std::fprintf(stderr, "%.17g at %d digits: expected %s, korvane %s\n", value, precision, expected, got);
    }
}

void check_general(Tally& tally, double value, int precision) {
    char expected[64], got[datafile::number_room];
    std::snprintf(expected, sizeof expected, "%.*g", precision, value);
    char* end = precision == 6 ? datafile::write_number(got, value)
                               : datafile::write_general_number(got, value, precision);
    *end = '\0';
    if (std::strcmp(expected, got) != 0) report_mismatch(tally, value, precision, expected, got);
    tally.checked.fetch_add(1, std::memory_order_relaxed);
}

void check_shortest(Tally& tally, double value) {
    char expected[64], got[datafile::number_room];
    *std::to_chars(expected, expected + sizeof expected, value).ptr = '\0';
    *datafile::write_shortest(got, value) = '\0';
    const double back = std::strtod(got, nullptr);
    if (std::strcmp(expected, got) != 0 || (std::memcmp(&back, &value, sizeof back) != 0 && value == value)) {
        report_mismatch(tally, value, 0, expected, got);
    }
    tally.checked.fetch_add(1, std::memory_order_relaxed);
}

void every_float(Tally& tally, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t bits = first; bits < last; ++bits) {
        const std::uint32_t narrow = static_cast<std::uint32_t>(bits);
        float value = 0.0f;
        std::memcpy(&value, &narrow, sizeof value);
        if (!shortest_only) check_general(tally, value, 6);
        check_shortest(tally, value);
    }
}

void random_doubles(Tally& tally, std::uint64_t seed, std::uint64_t count) {
    std::mt19937_64 random(seed);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        if (!shortest_only) {
            check_general(tally, value, 6);
            check_general(tally, value, 1 + static_cast<int>((bits >> 7) % 17));
        }
        check_shortest(tally, value);
    }
}

void run_parallel(unsigned threads, const auto& work) {
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) running.emplace_back(work, t);
    for (std::thread& thread : running) thread.join();
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t doubles = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
    shortest_only = argc > 3 && std::strcmp(argv[3], "shortest") == 0;
    Tally floats, randoms;
    constexpr std::uint64_t all_floats = std::uint64_t{1} << 32;
    run_parallel(threads, [&](unsigned t) {
        every_float(floats, all_floats * t / threads, all_floats * (t + 1) / threads);
    });
    std::printf("every 32-bit float at %s: %llu texts checked, %llu differ\n",
                shortest_only ? "shortest" : "%lg and shortest", static_cast<unsigned long long>(floats.checked.load()),
                static_cast<unsigned long long>(floats.mismatches.load()));
    run_parallel(threads, [&](unsigned t) {
        random_doubles(randoms, 20270102 + t, doubles * (t + 1) / threads - doubles * t / threads);
    });
    std::printf("%llu random doubles at %s: %llu texts checked, %llu differ\n",
                static_cast<unsigned long long>(doubles), shortest_only ? "shortest" : "%lg, at 1 to 17 digits and shortest", static_cast<unsigned long long>(randoms.checked.load()),
                static_cast<unsigned long long>(randoms.mismatches.load()));
    return floats.mismatches.load() + randoms.mismatches.load() == 0 ? 0 : 1;
}
