#include "transform/filter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "console/input.h"
#include "console/prompts.h"
#include "datafile/data_file.h"
#include "datafile/file_dialog.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "transform/command_steps.h"
#include "transform/data_set.h"
#include "transform/pipeline.h"

namespace transform {
namespace {

struct FilterSettings {
    double nyquist = 0.0;  // half the sampling frequency, Hz
    double cutoff = 0.0;   // Hz, below the Nyquist frequency
    double rolloff = 0.0;  // dB per decade or per octave
};

// The three numbers; empty when the cutoff is not below the Nyquist frequency.
std::optional<FilterSettings> ask_settings() {
    FilterSettings chosen;
    platform::clear_screen();
    platform::print("Now, enter the sampling frequency (reciprocal of the sampling rate)\n");
    platform::print("(e.g., if you collected data every 1/100 of a second, enter 100.0)\n");
    chosen.nyquist = console::read_positive_number() / 2.0;

    platform::clear_screen();
    platform::print("Enter the cutoff frequency for the filter, in Hz\n");
    chosen.cutoff = console::read_positive_number();
    if (chosen.cutoff >= chosen.nyquist) {
        platform::print("Cutoff frequency exceeds Nyquist limit of data set.  Press any key...\n");
        console::wait_key();
        return std::nullopt;
    }

    platform::clear_screen();
    platform::print("Enter the rolloff in ");
    platform::print(settings::options.rolloff_base == 10.0
                        ? "dB/decade for the filter (POSITIVE number only)\n"
                        : "dB/octave for the filter (POSITIVE number only)\n");
    chosen.rolloff = console::read_positive_number();
    return chosen;
}

// The response as a polar frequency-domain data set with zero phase: all of
// it in the centred layout, or from frequency 0 up for the positive-only one.
void offer_response_file(std::span<const double> response, std::span<double> phase,
                         std::int16_t count, std::int16_t user_freq_layout) {
    platform::clear_screen();
    platform::print("Do you want a POLAR FORMAT frequency-domain file of the filter (y/N)?\n");
    if (console::ask_choice('N', 'Y') != 'Y') return;
    std::fill(phase.begin(), phase.end(), 0.0);
    if (user_freq_layout == 1) {
        datafile::save_components(response, phase, count, -1);
        return;
    }
    const std::int16_t half = static_cast<std::int16_t>(count / 2);
    datafile::save_components(response.subspan(half), std::span<const double>(phase).subspan(half), half,
                              -1);
}

}  // namespace

void filter_command(std::int16_t kind) {
    platform::print("First, get the time-domain data file for filtering.  Press any key...\n");
    console::wait_key();
    const std::optional<std::string> path = datafile::choose_data_file();
    if (!path) return;
    std::optional<datafile::LoadedData> loaded = datafile::load_data_file(*path);
    if (!loaded) return;  // refused with its own message and key
    // One point has no frequency spacing to place a cutoff on.
    if (loaded->n < 2) {
        platform::print("A one-point data set has no frequency spacing and cannot be filtered.\n");
        platform::print("Press any key...\n");
        console::wait_key();
        return;
    }
    // The distance from the cutoff is measured in powers of the base: a base
    // of 1 or one not above 0 would fill the result with NaN or infinities.
    const double base = settings::options.rolloff_base;
    if (!(base > 0.0) || base == 1.0 || std::isinf(base)) {
        platform::print("The rolloff base in the initialization file (%g) must be a positive number other than 1.\n",
                        base);
        platform::print("Press any key...\n");
        console::wait_key();
        return;
    }
    std::int16_t n = loaded->n;
    DataSet set = make_data_set(n, loaded->values);  // the second component all zeros
    const std::span<double> data = set.first;
    const std::span<double> second = set.second;

    const std::optional<FilterSettings> chosen = ask_settings();
    if (!chosen) return;

    const SavedLayout saved;  // the user's layout and coordinates come back at the end
    settings::options.freq_layout = 1;
    settings::options.coord_system = 2;
    datafile::ComponentArray response = zero_component(n);
    const std::int16_t sign = kind == 1 ? -1 : 1;
    filter_response(response, n, sign, chosen->nyquist, chosen->cutoff, chosen->rolloff,
                    settings::options.rolloff_base);

    platform::clear_screen();
    platform::print("We will now do the filtering.  Press any key...\n");
    console::wait_key();
    n = transform_data(data, second, n, -1, current_form());
    for (std::int16_t i = 0; i < n; ++i) data[i] = response[i] * data[i];  // amplitude only
    n = transform_data(data, second, n, 1, current_form());
    datafile::save_components(data, second, n, 1);

    offer_response_file(response, second, n, saved.freq_layout());
}

std::span<double> filter_response(std::span<double> h, std::int16_t count, std::int16_t sign,
                                  double nyquist, double cutoff, double rolloff, double base) {
    const double s = std::sqrt(0.5);
    const double lb = std::log10(base);
    const std::int16_t half = static_cast<std::int16_t>(count / 2);
    const double df = nyquist / half;

    // Frequency 0 passes the low-pass and is blocked by the high-pass.
    h[0] = sign == -1 ? 1.0 : 0.0;
    for (std::int16_t i = 1; i <= half; ++i) {
        const double f = df * i;
        const double d = std::log10(f / cutoff) / lb;  // decades or octaves from the cutoff
        h[i] = std::pow(10.0, rolloff * d * sign / 20.0) * s;
        if (h[i] > 1.0) h[i] = 1.0;
        if (h[i] < 1e-05) h[i] = 0.0;
        // Past the cut (low-pass) or the clamp (high-pass) the rest is settled.
        if (sign == -1 && h[i] == 0.0) {
            std::fill(h.begin() + i, h.begin() + half + 1, 0.0);
            break;
        }
        if (sign == 1 && h[i] == 1.0) {
            std::fill(h.begin() + i, h.begin() + half + 1, 1.0);
            break;
        }
    }
    // Negative frequencies mirror the positive ones; the Nyquist value has no mirror.
    for (std::int16_t j = 1; j < half; ++j) h[half + j] = h[half - j];
    swap_halves(h, count);
    return h;
}

}  // namespace transform
