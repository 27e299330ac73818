// The PC clock: 1193182 / 65536 ticks a second on CLOCK_MONOTONIC, and a
// time-of-day value that changes only on a tick.
#pragma once

#include <cstdint>

namespace platform {

constexpr double ticks_per_second = 1193182.0 / 65536.0;

std::uint64_t clock_ticks();
// Seconds x 100 + hundredths of the time of day at the current tick.
std::int16_t time_hundredths();
// The delay rule: integer part of seconds x 18.2 + 0.5, at least one tick.
int ticks_for_seconds(double seconds);
// Waits until the clock has advanced `ticks` ticks.
void wait_ticks(int ticks);

// Test seam: when set, wait_ticks reports the count here instead of waiting.
using WaitTicksSeam = void (*)(int ticks);
extern WaitTicksSeam wait_ticks_seam;

}  // namespace platform
