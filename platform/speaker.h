// The speaker: a tone rings the terminal bell and lasts its full duration.
#pragma once

#include <cstdint>

namespace platform {

void sound_tone(std::int16_t frequency, double seconds);

// Test seam: when set, tones are reported here instead of sounded.
using ToneSeam = void (*)(std::int16_t frequency, double seconds);
extern ToneSeam tone_seam;

}  // namespace platform
