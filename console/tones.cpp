/*
 * Forwards tones, waits and clock readings to the platform layer, taking durations in seconds.
 */
#include "console/tones.h"

#include "platform/clock.h"
#include "platform/speaker.h"

namespace console {

void tone(std::int16_t frequency, double seconds) { platform::sound_tone(frequency, seconds); }

void hold_beep() { tone(1200, 0.1); }

int delay_ticks(double seconds) { return platform::ticks_for_seconds(seconds); }

// Shares delay_ticks, so the wait matches the count callers can ask for.
void delay_seconds(double seconds) { platform::wait_ticks(delay_ticks(seconds)); }

std::int16_t time_hundredths() { return platform::time_hundredths(); }

}  // namespace console
