// A fake mouse driver for the timing-driven mouse logic: each driver call
// takes the next scripted answer, and the calls, clock waits and tones are
// logged instead of taking real time.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Thrown when the code under test keeps polling far past its script.
struct FakeMouseRunaway : std::runtime_error {
    FakeMouseRunaway() : std::runtime_error("the mouse was polled far past its script") {}
};

struct FakeMouse {
    FakeMouse();
    ~FakeMouse();
    FakeMouse(const FakeMouse&) = delete;
    FakeMouse& operator=(const FakeMouse&) = delete;

    std::int16_t reset_ax = -1;                                 // answer of function 0
    std::vector<std::int16_t> buttons;                          // bx of each status read
    std::int16_t buttons_after = 0;                             // once `buttons` ran out
    std::vector<std::pair<std::int16_t, std::int16_t>> motion;  // cx, dx of each motion read; then 0, 0
    int call_limit = 10000;

    // What happened, in order, separated by blanks: "r" reset, "s" status,
    // "m" motion, "p1" / "p2" press information, "w<ticks>" a clock wait,
    // "b" a hold beep (1200 Hz, 0.1 s), "t<Hz>" any other tone.
    std::string log;

    // Counts of log entries.
    int count(const std::string& entry) const;

    std::size_t buttons_used = 0;
    std::size_t motion_used = 0;
    int calls = 0;
};

}  // namespace testsupport
