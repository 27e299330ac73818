// The program-wide settings: the values of the initialization file, which
// the options dialogue changes for the rest of the run and a few commands
// for their own duration, and the graphics settings chosen at start-up.
// Every layer above reads them; this header includes nothing of ours.
#pragma once

#include <cstdint>

namespace settings {

// Filled once from the initialization file; a field the file does not
// supply stays 0.
struct Options {
    double min_phase_amplitude = 0.0;  // phase is 0 where amplitude <= this
    std::int16_t freq_layout = 0;      // 1 both halves centred, 2 positive half
    std::int16_t coord_system = 0;     // 1 real/imag, 2 amplitude/phase, 3 power
    double rolloff_base = 0.0;         // 10.0 means dB/decade, else dB/octave
    std::int16_t precision = 0;        // significant digits of printed listings
    std::int16_t use_mouse = 0;        // 1 means use the mouse
};

extern Options options;

// Chosen once by probe_video; graphics_mode 0 means no supported graphics.
struct GraphicsSettings {
    std::int16_t graphics_mode = 0;    // video mode for charts
    std::int16_t plot_bottom_row = 0;  // row of the axis (the minimum value)
    std::int16_t plot_top_row = 0;     // row of the maximum value
};

extern GraphicsSettings graphics;

}  // namespace settings
