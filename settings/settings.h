// The program-wide settings: the values of the initialization file, which
// the options dialogue changes for the rest of the run and a few commands
// for their own duration, and the graphics settings chosen at start-up.
// Every layer above reads them; this header includes nothing of ours.
#pragma once

#include <cstdint>

namespace settings {

// The frequency layout of a spectrum: both halves with frequency 0 in the
// middle, or the positive half only. The initialization file's code is kept
// as it stands, so a value it gives outside these stays what it was.
enum class FreqLayout : std::int16_t { centred = 1, positive_half = 2 };

// The coordinates of a data set's two components; power is the one
// component of a power spectrum (its correlation has lag 0 in the middle).
enum class CoordSystem : std::int16_t { rectangular = 1, polar = 2, power = 3 };

// Filled once from the initialization file; a field the file does not
// supply stays 0.
struct Options {
    double min_phase_amplitude = 0.0;  // phase is 0 where amplitude <= this
    FreqLayout freq_layout{};          // the file's code 1 or 2
    CoordSystem coord_system{};        // the file's code 1 or 2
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
