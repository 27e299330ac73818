#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace platform {

WaitTicksSeam wait_ticks_seam = nullptr;

namespace {

double monotonic_seconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleep_until(double seconds) {
    timespec target = {};
    target.tv_sec = static_cast<time_t>(seconds);
    target.tv_nsec = static_cast<long>((seconds - static_cast<double>(target.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
    }
}

}  // namespace

std::uint64_t clock_ticks() {
    return static_cast<std::uint64_t>(monotonic_seconds() * ticks_per_second);
}

std::int16_t time_hundredths() {
    // The time of the current tick, so the value changes only on a tick.
    double tick_time = static_cast<double>(clock_ticks()) / ticks_per_second;
    long hundredths = static_cast<long>(std::fmod(tick_time, 60.0) * 100.0);
    return static_cast<std::int16_t>(hundredths);
}

int ticks_for_seconds(double seconds) {
    int ticks = static_cast<std::int16_t>(seconds * 18.2 + 0.5);
    return ticks < 1 ? 1 : ticks;
}

void wait_ticks(int ticks) {
    if (wait_ticks_seam != nullptr) {
        wait_ticks_seam(ticks);
        return;
    }
    // Each step waits for the clock value to change, as counting timer
    // ticks does; sleeping to the next tick boundary instead of spinning.
    for (int i = 0; i < ticks; ++i) {
        std::uint64_t start = clock_ticks();
        while (clock_ticks() == start) {
            sleep_until(static_cast<double>(start + 1) / ticks_per_second + 1e-6);
        }
    }
}

}  // namespace platform
