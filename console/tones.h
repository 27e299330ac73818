// Tones on the speaker and delays on the 18.2 Hz clock.
#pragma once

#include <cstdint>

namespace console {

void tone(std::int16_t frequency, double seconds);
// 1200 Hz for 0.1 s: a mouse button held too long.
void hold_beep();
// Waits that long on the 18.2 Hz clock, at least one tick.
void delay_seconds(double seconds);
// ticks = integer part of seconds x 18.2 + 0.5, at least 1.
int delay_ticks(double seconds);
std::int16_t time_hundredths();

}  // namespace console
