#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/output_buffer.h"
#include "platform/terminal.h"

namespace platform {

ToneSeam tone_seam = nullptr;

void sound_tone(std::int16_t frequency, double seconds) {
    if (tone_seam != nullptr) {
        tone_seam(frequency, seconds);
        return;
    }
    // No audio device: the bell marks the tone, which still lasts its time.
    if (output_is_terminal()) write_raw("\a");
    flush_output();
    wait_ticks(ticks_for_seconds(seconds));
}

}  // namespace platform
