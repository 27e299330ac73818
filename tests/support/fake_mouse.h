// A fake mouse driver for the timing-driven mouse logic: each driver call
// takes the next scripted answer, and the calls, clock waits and tones are
// logged instead of taking real time. MouseConsole opens the terminal on a
// pipe that stays open, so "no key waiting" can be seen, and lets keys
// arrive at a chosen status read.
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
    // One answer of the button status read.
    struct Status {
        Status(std::int16_t buttons_down = 0, std::string keys = {})  // {2} or {0, "ab"}
            : buttons(buttons_down), typed(std::move(keys)) {}
        std::int16_t buttons;
        std::string typed;  // keys that arrive just as this read is answered
    };

    FakeMouse();
    ~FakeMouse();
    FakeMouse(const FakeMouse&) = delete;
    FakeMouse& operator=(const FakeMouse&) = delete;

    std::int16_t reset_ax = -1;                                 // answer of function 0
    std::vector<Status> status;                                 // each status read in turn
    std::int16_t buttons_after = 0;                             // once `status` ran out
    std::vector<std::pair<std::int16_t, std::int16_t>> motion;  // cx, dx of each motion read; then 0, 0
    int call_limit = 10000;
    int key_fd = -1;  // where typed keys are written

    // What happened, in order, separated by blanks: "r" reset, "s" status,
    // "m" motion, "p1" / "p2" press information, "w<ticks>" a clock wait,
    // "b" a hold beep (1200 Hz, 0.1 s), "t<Hz>" any other tone.
    std::string log;

    // How many log entries equal `entry`.
    int count(const std::string& entry) const;

    std::size_t status_used = 0;
    std::size_t motion_used = 0;
    int calls = 0;
};

struct MouseConsole {
    MouseConsole();
    ~MouseConsole();
    MouseConsole(const MouseConsole&) = delete;
    MouseConsole& operator=(const MouseConsole&) = delete;

    // Keys waiting from the start.
    void type(const std::string& keys);
    // Ends the input: the next key read ends the program.
    void close_input();
    // Everything printed so far.
    std::string output() const;

    FakeMouse mouse;
    int input_read_fd = -1;
    int input_write_fd = -1;
    int output_fd = -1;
    std::string output_path;
};

}  // namespace testsupport
