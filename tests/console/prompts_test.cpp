/*
 * Checks the console's timing, its yes-or-no style prompt and its number parsing. A ConsoleScript
 * supplies typed keys and collects printed text, while the platform seams send tones and waits
 * into two vectors at namespace scope. Those vectors outlive a test, so they are cleared before
 * the call whose effects are recorded. Two tests read the real tick counter instead and so take
 * real time.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "console/prompts.h"
#include "console/tones.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "support/console_script.h"

namespace {

std::vector<std::pair<int, double>> tones;
std::vector<int> waits;
void record_tone(std::int16_t frequency, double seconds) { tones.emplace_back(frequency, seconds); }
void record_wait(int ticks) { waits.push_back(ticks); }

TEST(DelaySeconds, TickCounts) {
    struct Case {
        double seconds;
        int ticks;
    };
    // The counts fit 18.2 ticks a second, rounded to the nearest tick with a floor of one: 0.15 s
    // is 2.73 ticks and gives 3, 0.4 s is 7.28 and gives 7, and -3 s still gives 1.
    const Case cases[] = {{0.0, 1}, {0.05, 1}, {0.1, 2}, {0.15, 3}, {0.4, 7}, {1.0, 18}, {-3.0, 1}};
    for (const Case& c : cases) EXPECT_EQ(console::delay_ticks(c.seconds), c.ticks) << c.seconds;
    testsupport::ConsoleScript script("");
    platform::wait_ticks_seam = record_wait;
    waits.clear();
    console::delay_seconds(0.15);
    EXPECT_EQ(waits, std::vector<int>{3});
}

TEST(DelaySeconds, RealClockWaitsWholeTicks) {
    // Three ticks of 1/18.2 s: at least two full ticks, at most three and a bit.
    std::uint64_t start = platform::clock_ticks();
    platform::wait_ticks(3);
    std::uint64_t passed = platform::clock_ticks() - start;
    // Crossing three tick edges moves the counter by 3 even if the first tick was nearly over at
    // the start. The ceiling of 5 leaves room for a late wake-up.
    EXPECT_GE(passed, 3u);
    EXPECT_LE(passed, 5u);
}

TEST(TimeHundredths, ChangesOnlyOnATick) {
    // Readings taken within one tick agree; the next tick gives a new value.
    std::map<std::uint64_t, std::int16_t> value_at_tick;
    std::uint64_t start = platform::clock_ticks();
    while (platform::clock_ticks() < start + 3) {
        std::uint64_t before = platform::clock_ticks();
        std::int16_t value = platform::time_hundredths();
        // A reading that straddles a tick edge could belong to either tick, so it is dropped.
        if (platform::clock_ticks() != before) continue;
        EXPECT_LT(value, 6000);
        auto [entry, fresh] = value_at_tick.emplace(before, value);
        if (!fresh) {
            EXPECT_EQ(entry->second, value);
        }
    }
    for (auto it = value_at_tick.begin(); std::next(it) != value_at_tick.end(); ++it) {
        // Values stay below 6000 and so must wrap; a later tick may hold a smaller value, and only
        // a difference is asked for.
        EXPECT_NE(it->second, std::next(it)->second);
    }
}

TEST(AskChoice, DefaultOtherAndInvalidKeys) {
    struct Case {
        const char* keys;
        int def, other, answer, invalid;
    };
    // Either line end picks the default, and answers come back in upper case: 't' gives 'T'. In
    // "xq\r" two keys are refused, each with one tone and one message, before the default is
    // taken.
    const Case cases[] = {
        {"\r", 'N', 'Y', 'N', 0}, {"y", 'N', 'Y', 'Y', 0}, {"n", 'N', 'Y', 'N', 0},
        {"xq\r", 'N', 'Y', 'N', 2}, {"t", 'f', 't', 'T', 0}, {"\n", 'F', 'T', 'F', 0},
        // An arrow key is one key, and one error; so is a UTF-8 character.
        {"\x1b[By", 'N', 'Y', 'Y', 1}, {"\xc3\xa9\r", 'N', 'Y', 'N', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        testsupport::ConsoleScript script(c.keys);
        platform::tone_seam = record_tone;
        tones.clear();
        EXPECT_EQ(console::ask_choice(static_cast<std::int16_t>(c.def), static_cast<std::int16_t>(c.other)), c.answer);
        EXPECT_EQ(tones.size(), static_cast<std::size_t>(c.invalid));
        for (auto& t : tones) {
            EXPECT_EQ(t.first, 200);
            EXPECT_DOUBLE_EQ(t.second, 0.4);
        }
        std::string expected;
        for (int i = 0; i < c.invalid; ++i) expected += "Not a valid entry\n";
        EXPECT_EQ(script.output(), expected);
    }
}

TEST(ParseNumber, LeadingNumberTextOrZero) {
    EXPECT_EQ(console::parse_number("  12.5 Hz"), 12.5);
    EXPECT_EQ(console::parse_number("-1"), -1.0);
    EXPECT_EQ(console::parse_number("1e-3"), 0.001);
    EXPECT_EQ(console::parse_number("abc"), 0.0);
    EXPECT_EQ(console::parse_number(""), 0.0);
}

TEST(ParsePositiveNumber, OnlyFiniteNumbersAboveZero) {
    struct Case {
        const char* line;
        std::optional<double> value;
    };
    // The accepted extremes lie near the ends of the double range, down to the smallest subnormal.
    // 1e999 overflows to infinity and is refused like a typed "inf".
    const Case cases[] = {
        {"12.5 Hz", 12.5}, {"1e-300", 1e-300}, {"4.9e-324", 4.9e-324}, {"1.7e308", 1.7e308},
        {"0", std::nullopt}, {"-2", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"inf", std::nullopt}, {"-inf", std::nullopt}, {"infinity", std::nullopt},
        {"nan", std::nullopt}, {"-nan", std::nullopt}, {"1e999", std::nullopt},
        {"1e-999", std::nullopt},  // underflows to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console::parse_positive_number(c.line), c.value) << '"' << c.line << '"';
    }
}

}  // namespace
