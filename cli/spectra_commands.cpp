// psd, csd, coherence, spectrogram and peaks: spectra in a lab's units, as
// scipy.signal computes them (transform/spectra.h), written as CSV with the
// units in the header, or as data files with -o NAME.dat.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/number_text.h"
#include "output/heat_map.h"
#include "output/picture_file.h"
#include "output/plot_terminal.h"
#include "transform/fft.h"
#include "transform/fft_any.h"
#include "transform/spectra.h"

namespace cli {
namespace {

// ---- The flags ----

// A count of samples a transform can take: 1 to the kernel's largest.
std::optional<std::size_t> transform_count(std::string_view value) {
    const std::optional<std::size_t> n = whole_number(value);
    if (!n || *n == 0 || *n > transform::fft_max_count) return std::nullopt;
    return n;
}

bool set_segment(std::string_view value, Job& job) {
    job.spectra.segment = transform_count(value);
    return job.spectra.segment.has_value();
}

// N samples, or P% of the segment (0 <= P < 100).
bool set_overlap(std::string_view value, Job& job) {
    if (!value.empty() && value.back() == '%') {
        const std::optional<double> percent = finite_number(value.substr(0, value.size() - 1));
        if (!percent || *percent < 0.0 || *percent >= 100.0) return false;
        job.spectra.overlap_percent = percent;
        job.spectra.overlap.reset();
        return true;
    }
    const std::optional<std::size_t> n = whole_number(value);
    if (!n) return false;
    job.spectra.overlap = n;
    job.spectra.overlap_percent.reset();
    return true;
}

bool set_nfft(std::string_view value, Job& job) {
    job.spectra.nfft = transform_count(value);
    return job.spectra.nfft.has_value();
}

bool set_window(std::string_view value, Job& job) {
    job.spectra.window = transform::window_choice_named(value);
    return job.spectra.window.has_value();
}


bool one_of(std::string_view value, std::initializer_list<std::string_view> choices, std::string& into) {
    for (std::string_view choice : choices) {
        if (value == choice) {
            into = value;
            return true;
        }
    }
    return false;
}

bool set_scaling(std::string_view value, Job& job) {
    return one_of(value, {"density", "spectrum", "amplitude"}, job.spectra.scaling);
}
bool set_power_scaling(std::string_view value, Job& job) {
    return one_of(value, {"density", "spectrum"}, job.spectra.scaling);
}
bool set_sides(std::string_view value, Job& job) { return one_of(value, {"one", "two"}, job.spectra.sides); }
bool set_average(std::string_view value, Job& job) { return one_of(value, {"mean", "median"}, job.spectra.average); }
bool set_form(std::string_view value, Job& job) { return one_of(value, {"rect", "degrees", "radians"}, job.spectra.form); }

bool set_db(std::string_view, Job& job) {
    job.spectra.db = true;
    return true;
}
bool set_ref(std::string_view value, Job& job) { return set_positive(value, job.spectra.ref); }
bool set_long(std::string_view, Job& job) {
    job.spectra.long_form = true;
    return true;
}
bool set_csv(std::string_view, Job& job) {
    job.spectra.csv = true;
    return true;
}

bool set_peak_count(std::string_view value, Job& job) {
    const std::optional<std::size_t> n = whole_number(value);
    if (!n || *n == 0) return false;
    job.spectra.peak_count = n;
    return true;
}

bool set_not_negative(std::string_view value, std::optional<double>& into) {
    const std::optional<double> number = finite_number(value);
    if (!number || *number < 0.0) return false;
    into = number;
    return true;
}
bool set_min_height(std::string_view value, Job& job) { return set_not_negative(value, job.spectra.min_height); }
bool set_min_distance(std::string_view value, Job& job) { return set_not_negative(value, job.spectra.min_distance); }

bool set_picture(std::string_view value, Job& job) {
    job.chart.png = value;
    return !value.empty();
}
bool set_show(std::string_view, Job& job) {
    job.spectra.show = true;
    return true;
}

Flag segment_flag(std::string_view help) {
    return {"--segment", "N", help, nullptr, set_segment};
}
Flag overlap_flag(std::string_view help) { return {"--overlap", "N[%]", help, nullptr, set_overlap}; }
Flag nfft_flag() {
    return {"--nfft", "N", "transform length, at least the segment's, any N (default: the segment length)", nullptr,
            set_nfft};
}
Flag window_flag(std::string_view help) {
    return {"--window", "rect|hann|hamming|blackman|flattop|kaiser:BETA|tukey:ALPHA", help, nullptr, set_window};
}
// The shared --detrend; the spectra remove the mean unless told, as
// scipy.signal does.
Flag detrend_flag() {
    Flag flag = with_help(flags::detrend(), "remove the mean or the least-squares line from each segment (default: "
                                            "mean)");
    flag.shown_default = nullptr;
    return flag;
}
Flag scaling_flag() {
    return {"--scaling", "density|spectrum|amplitude", "V^2/Hz, V^2, or one-sided peak amplitude in V (default: "
            "density)", nullptr, set_scaling};
}
Flag power_scaling_flag() {
    return {"--scaling", "density|spectrum", "V^2/Hz or V^2 (default: density)", nullptr, set_power_scaling};
}
Flag sides_flag() {
    return {"--sides", "one|two", "one-sided (bins 0 to N/2, doubled but for 0 and N/2) or two-sided, frequencies "
            "ascending (default: one)", nullptr, set_sides};
}
Flag average_flag() {
    return {"--average", "mean|median", "how the segments are averaged; the median is corrected for its bias "
            "(default: mean)", nullptr, set_average};
}
Flag db_flag() { return {"--db", "", "write 10 log10(power / ref), or 20 log10(amplitude / ref)", nullptr, set_db}; }
Flag ref_flag() { return {"--ref", "R", "the reference of --db (default: 1)", nullptr, set_ref}; }
// The spectra keep every digit unless asked: their numbers are checked
// against other tools' to 1e-12.
Flag digits_flag() {
    return with_help(flags::digits(), "significant digits of the numbers written, 1 to 17, or full: the shortest "
                                      "text that reads back to the same number (default full)");
}
Flag rate_flag() {
    return with_help(flags::rate(), "sampling rate of the record, in Hz, or a ratio such as 96000/2 (default: the "
                                    "input's own, a sound file's, a time column's or sox's; without one, frequencies "
                                    "are in cycles per sample)");
}

// The importer's flags, as every command takes them; peaks' --count is the
// number of peaks, so it takes every one but the importer's --count.
std::vector<Flag> input_flags() { return flags::with_input({}); }
std::vector<Flag> input_flags_but_count() {
    std::vector<Flag> taken;
    for (const Flag& flag : input_flags()) {
        if (flag.name != "--count") taken.push_back(flag);
    }
    return taken;
}

std::vector<Flag> joined(std::vector<Flag> first, const std::vector<Flag>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ---- The options of an analysis ----

struct Defaults {
    transform::WindowChoice window;
    std::size_t segment = 0;          // 0: the whole record (a periodogram)
    std::size_t overlap_divisor = 2;  // the default overlap is segment / this
};

const transform::WindowChoice hann{transform::WindowChoice::Shape::cosines, transform::Window::hann, 0.0};
const transform::WindowChoice rect{transform::WindowChoice::Shape::cosines, transform::Window::rect, 0.0};
const transform::WindowChoice tukey{transform::WindowChoice::Shape::tukey, transform::Window::rect, 0.25};

// The sampling rate: --rate, else the input's own (set in the job by
// record_inputs); none where neither is known.
std::optional<double> rate_of(const Job& job) { return job.sampling.rate; }

// The rate an input gives itself (a sound file's header, a time column,
// sox's rate), from its interval: a whole number of Hz where it is within
// 1e-9 of one, as 1 / (1/48000) need not give 48000 back.
std::optional<double> rate_given(const Input& input) {
    if (!input.interval || !(*input.interval > 0.0)) return std::nullopt;
    const double rate = 1.0 / *input.interval;
    if (!std::isfinite(rate)) return std::nullopt;
    const double whole = std::round(rate);
    return whole > 0.0 && std::abs(rate - whole) <= 1e-9 * whole ? whole : rate;
}

bool same_rate(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(a, b); }

std::string shown_rate(double rate) {
    std::string text;
    datafile::append_shortest(text, rate);
    return text + " Hz";
}

// The options for a record of `samples` points, or the exit status after
// the line that names the flag.
std::optional<transform::SpectralOptions> options_of(const Job& job, std::size_t samples, const Defaults& d,
                                                     int& status) {
    const SpectraFlags& f = job.spectra;
    transform::SpectralOptions o;
    const bool whole = !f.segment && d.segment == 0;
    o.segment = f.segment ? *f.segment : whole ? samples : std::min(d.segment, samples);
    if (o.segment > samples) {
        report(job, "--segment " + std::to_string(o.segment) + " is longer than the record (" +
                        std::to_string(samples) + " samples in " + shown_input(job.inputs[0]) + ")");
        status = failed;
        return std::nullopt;
    }
    if (f.overlap) {
        o.overlap = *f.overlap;
    } else if (f.overlap_percent) {
        o.overlap = static_cast<std::size_t>(std::floor(*f.overlap_percent / 100.0 * static_cast<double>(o.segment)));
    } else {
        o.overlap = whole ? 0 : o.segment / d.overlap_divisor;
    }
    if (o.overlap >= o.segment) {
        report(job, "--overlap " + std::to_string(o.overlap) + " is not below the segment length " +
                        std::to_string(o.segment));
        status = misused;
        return std::nullopt;
    }
    o.nfft = f.nfft ? *f.nfft : o.segment;
    if (o.nfft < o.segment) {
        report(job, "--nfft " + std::to_string(o.nfft) + " is below the segment length " + std::to_string(o.segment));
        status = misused;
        return std::nullopt;
    }
    o.window = f.window ? *f.window : whole ? rect : d.window;
    o.detrend = job.detrend.value_or(transform::Detrend::mean);
    o.scaling = f.scaling == "spectrum"    ? transform::Scaling::spectrum
                : f.scaling == "amplitude" ? transform::Scaling::amplitude
                                           : transform::Scaling::density;
    o.sides = f.sides == "two" ? transform::Sides::two : transform::Sides::one;
    o.average = f.average == "median" ? transform::Average::median : transform::Average::mean;
    o.rate = rate_of(job).value_or(1.0);
    return o;
}

// The inputs, every one read before anything is written, without a zero
// fill (a long record is held once), as long as each other and at one
// rate; empty after the reason. The job's rate becomes the inputs' own
// where --rate does not give it; a --rate that differs from theirs is
// used, and told.
std::optional<std::vector<Input>> record_inputs(Job& job) {
    std::optional<std::vector<Input>> inputs = read_inputs(job, ZeroFill::none);
    if (!inputs) return inputs;
    const std::string names =
        inputs->size() == 2 ? shown_input(job.inputs[0]) + " and " + shown_input(job.inputs[1]) : std::string();
    if (inputs->size() == 2 && (*inputs)[0].samples().size() != (*inputs)[1].samples().size()) {
        report(job, names + " are not the same length (" + std::to_string((*inputs)[0].samples().size()) + " and " +
                        std::to_string((*inputs)[1].samples().size()) + " samples)");
        return std::nullopt;
    }
    // A data file carries no rate: beside a sound file, it takes the sound's.
    std::optional<double> own;
    std::size_t own_from = 0;
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        const std::optional<double> rate = rate_given((*inputs)[i]);
        if (!rate) continue;
        if (own && !same_rate(*own, *rate)) {
            report(job, names + " are not at the same rate (" + shown_rate(*own) + " and " + shown_rate(*rate) + ")");
            return std::nullopt;
        }
        if (!own) {
            own = rate;
            own_from = i;
        }
    }
    if (!own) return inputs;
    if (!job.sampling.rate) {
        job.sampling.rate = own;
    } else if (!same_rate(*job.sampling.rate, *own)) {
        report(job, "notice: --rate " + shown_rate(*job.sampling.rate) + " is used, not the " + shown_rate(*own) +
                        " of " + shown_input(job.inputs[own_from]));
    }
    return inputs;
}

// ---- Writing ----

bool rate_known(const Job& job) { return rate_of(job).has_value(); }

std::string frequency_column(const Job& job) {
    return rate_known(job) ? "frequency_hz" : "frequency_cycles_per_sample";
}

// The unit of a value of the scaling: "v2_per_hz", "v2", "v".
std::string unit_of(const Job& job, transform::Scaling scaling) {
    if (scaling == transform::Scaling::spectrum) return "v2";
    if (scaling == transform::Scaling::amplitude) return "v";
    return rate_known(job) ? "v2_per_hz" : "v2_per_cycle_per_sample";
}

std::string value_column(const Job& job, std::string_view what, transform::Scaling scaling) {
    return std::string(what) + (job.spectra.db ? "_db_" : "_") + unit_of(job, scaling);
}

// The value as written: itself, or in dB against --ref.
double shown(const Job& job, double value, bool amplitude) {
    if (!job.spectra.db) return value;
    const double ratio = value / job.spectra.ref.value_or(1.0);
    return (amplitude ? 20.0 : 10.0) * std::log10(ratio);
}

// The bin that comes i-th in the order of the frequencies: a two-sided
// spectrum's negative half first.
std::size_t ascending_bin(const transform::SpectralOptions& o, std::size_t i) {
    const std::size_t count = transform::bin_count(o);
    const std::size_t negative_from = o.sides == transform::Sides::two ? (o.nfft + 1) / 2 : count;
    const std::size_t negatives = count - negative_from;
    return i < negatives ? negative_from + i : i - negatives;
}

// Every bin in that order (a spectrogram's frame, a few thousand).
std::vector<std::size_t> ascending_bins(const transform::SpectralOptions& o) {
    std::vector<std::size_t> order(transform::bin_count(o));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = ascending_bin(o, i);
    return order;
}

// The columns of a result, moved in: a long record's spectrum is not copied.
template <class... Column>
std::vector<std::vector<double>> moved_columns(Column&&... column) {
    std::vector<std::vector<double>> columns;
    (columns.push_back(std::move(column)), ...);
    return columns;
}

datafile::Digits digits_of(const Job& job) { return job.digits.value_or(datafile::Digits{6, true}); }

void append(std::string& text, const Job& job, double value) { datafile::append_digits(text, value, digits_of(job)); }

bool is_data_file_name(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0;
}

// Columns of a spectrum: as CSV (frequency and each column) or, for an -o
// NAME.dat, each column to its own data file in the order of the -o.
int write_columns(const Job& job, const transform::SpectralOptions& o, const std::vector<std::string>& names,
                  const std::vector<std::vector<double>>& columns) {
    const std::size_t bins = transform::bin_count(o);
    const std::string first = output_name(job, 0);
    if (is_data_file_name(first)) {
        for (std::size_t c = 0; c < columns.size() && c < std::max<std::size_t>(job.outputs.size(), 1); ++c) {
            const std::string name = output_name(job, c);
            if (name.empty()) continue;
            std::vector<double> values(bins);
            for (std::size_t i = 0; i < bins; ++i) values[i] = columns[c][ascending_bin(o, i)];
            if (!write_output(job, name, data_file_pieces(values, values.size(), digits_of(job), jobs_of(job)),
                              "data file"))
                return failed;
        }
        return succeeded;
    }
    // Streamed a few thousand rows at a time: a long record's spectrum
    // never stands whole as text.
    const platform::ContentProducer rows = [&](const platform::ContentSink& sink) {
        std::string text = frequency_column(job);
        for (const std::string& name : names) text += "," + name;
        text += "\n";
        for (std::size_t i = 0; i < bins; ++i) {
            const std::size_t k = ascending_bin(o, i);
            append(text, job, transform::frequency(o, k));
            for (const std::vector<double>& column : columns) {
                text += ",";
                append(text, job, column[k]);
            }
            text += "\n";
            if (text.size() >= 65536 || i + 1 == bins) {
                if (!sink(text)) return false;
                text.clear();
            }
        }
        return text.empty() || sink(text);
    };
    return write_output(job, first, rows, "output file") ? succeeded : failed;
}

// ---- The commands ----

int run_psd(const Job& given) {
    Job job = given;
    std::optional<std::vector<Input>> inputs = record_inputs(job);
    if (!inputs) return failed;
    const std::span<const double> x = (*inputs)[0].samples();
    int status = succeeded;
    const std::optional<transform::SpectralOptions> o = options_of(job, x.size(), {hann, 0, 2}, status);
    if (!o) return status;
    // The record is given up to the spectrum: held once, never beside the
    // transform's tables (inputs read without a zero fill hold only it).
    std::vector<double>& record = (*inputs)[0].data.values;
    record.resize(x.size());
    transform::Spectrum s = transform::welch(std::move(record), *o);
    // The transform's tables for this length (as large as the record) are
    // of no more use to a command that ends when it is written.
    transform::fft_any_forget_plans();
    if (!finite_result(job, s.values)) return failed;
    const bool amplitude = o->scaling == transform::Scaling::amplitude;
    for (double& v : s.values) v = shown(job, v, amplitude);
    inputs.reset();
    return write_columns(job, *o, {value_column(job, amplitude ? "amplitude" : "psd", o->scaling)},
                         moved_columns(s.values));
}

// The two records of csd and coherence, read and checked, and the options
// of their Welch average (hann, segments of 256, half overlapping).
struct RecordPair {
    std::vector<Input> inputs;
    transform::SpectralOptions options;
    std::span<const double> x() const { return inputs[0].samples(); }
    std::span<const double> y() const { return inputs[1].samples(); }
};

std::optional<RecordPair> record_pair(Job& job, int& status) {
    std::optional<std::vector<Input>> inputs = record_inputs(job);
    if (!inputs) {
        status = failed;
        return std::nullopt;
    }
    const std::optional<transform::SpectralOptions> o =
        options_of(job, (*inputs)[0].samples().size(), {hann, 256, 2}, status);
    if (!o) return std::nullopt;
    return RecordPair{std::move(*inputs), *o};
}

int run_csd(const Job& given) {
    Job job = given;
    int status = succeeded;
    std::optional<RecordPair> pair = record_pair(job, status);
    if (!pair) return status;
    const transform::SpectralOptions* const o = &pair->options;
    transform::CrossSpectrum s = transform::csd(pair->x(), pair->y(), *o);
    if (!finite_result(job, s.re) || !finite_result(job, s.im)) return failed;
    pair->inputs.clear();
    const std::string& form = job.spectra.form;
    if (form.empty() || form == "rect") {
        return write_columns(job, *o, {value_column(job, "csd_re", o->scaling), value_column(job, "csd_im", o->scaling)},
                             moved_columns(s.re, s.im));
    }
    std::vector<double> magnitude(s.re.size()), phase(s.re.size());
    const double per_radian = form == "degrees" ? 180.0 / std::numbers::pi : 1.0;
    for (std::size_t k = 0; k < s.re.size(); ++k) {
        magnitude[k] = shown(job, std::hypot(s.re[k], s.im[k]), false);
        phase[k] = std::atan2(s.im[k], s.re[k]) * per_radian;
    }
    return write_columns(job, *o,
                         {value_column(job, "csd_magnitude", o->scaling), form == "degrees" ? "phase_deg" : "phase_rad"},
                         moved_columns(magnitude, phase));
}

int run_coherence(const Job& given) {
    Job job = given;
    int status = succeeded;
    std::optional<RecordPair> pair = record_pair(job, status);
    if (!pair) return status;
    const transform::SpectralOptions* const o = &pair->options;
    transform::Spectrum c = transform::coherence(pair->x(), pair->y(), *o);
    if (!finite_result(job, c.values)) return failed;
    pair->inputs.clear();
    return write_columns(job, *o, {"coherence"}, moved_columns(c.values));
}

// The frames reduced for a picture as they come, in dB: at most
// picture_cells columns of frames and rows of bins, each cell the largest
// of the values it covers (a short burst or a narrow tone is never lost),
// so that a long record's picture takes little memory.
constexpr std::size_t picture_cells = 2048;

struct PictureGrid {
    std::size_t frames_per_column = 1, bins_per_row = 1;
    std::size_t columns = 0, rows = 0;
    std::vector<double> values;  // columns * rows, a column's rows together

    PictureGrid(std::size_t frames, std::size_t bins)
        : frames_per_column((frames + picture_cells - 1) / picture_cells),
          bins_per_row((bins + picture_cells - 1) / picture_cells),
          columns((frames + frames_per_column - 1) / frames_per_column),
          rows((bins + bins_per_row - 1) / bins_per_row),
          values(columns * rows, -std::numeric_limits<double>::infinity()) {}

    void add(std::size_t frame, std::size_t bin, double db) {
        double& cell = values[(frame / frames_per_column) * rows + bin / bins_per_row];
        if (db > cell) cell = db;
    }
};

double decibels(double value, bool amplitude) { return (amplitude ? 20.0 : 10.0) * std::log10(value); }

// The spectrogram's text, made a frame at a time as it is computed; the
// frames go to the picture's grid too, where there is one.
platform::ContentProducer spectrogram_pieces(const Job& job, std::span<const double> x,
                                             const transform::SpectralOptions& o, PictureGrid* grid) {
    return [&job, x, o, grid](const platform::ContentSink& sink) {
        const std::vector<std::size_t> order = ascending_bins(o);
        const bool amplitude = o.scaling == transform::Scaling::amplitude;
        const std::string time_column = rate_known(job) ? "time_s" : "time_samples";
        std::string text;
        if (job.spectra.long_form) {
            text = time_column + "," + frequency_column(job) + "," +
                   value_column(job, amplitude ? "amplitude" : "psd", o.scaling) + "\n";
        } else {
            // A header row of frequencies after the corner naming both axes.
            text = time_column + "\\" + frequency_column(job);
            for (std::size_t k : order) {
                text += ",";
                append(text, job, transform::frequency(o, k));
            }
            text += "\n";
        }
        if (!sink(text)) return false;
        return transform::spectrogram(x, o, [&](std::size_t j, std::span<const double> values) {
            text.clear();
            const double time = transform::segment_time(o, j);
            if (grid != nullptr) {
                for (std::size_t i = 0; i < order.size(); ++i) grid->add(j, i, decibels(values[order[i]], amplitude));
            }
            if (job.spectra.long_form) {
                for (std::size_t k : order) {
                    append(text, job, time);
                    text += ",";
                    append(text, job, transform::frequency(o, k));
                    text += ",";
                    append(text, job, shown(job, values[k], amplitude));
                    text += "\n";
                }
            } else {
                append(text, job, time);
                for (std::size_t k : order) {
                    text += ",";
                    append(text, job, shown(job, values[k], amplitude));
                }
                text += "\n";
            }
            return sink(text);
        });
    };
}

// The heat map of the grid: time and frequency at the cells' edges, the
// colours over the top 120 dB (as sox draws its spectrograms).
output::HeatMap heat_map_of(const Job& job, const transform::SpectralOptions& o, const PictureGrid& grid) {
    output::HeatMap map;
    map.frames = grid.columns;
    map.bins = grid.rows;
    map.values = grid.values;
    const double hop = static_cast<double>(o.segment - o.overlap) / o.rate;
    const std::vector<std::size_t> order = ascending_bins(o);
    const double bin_width = o.rate / static_cast<double>(o.nfft);
    map.frequency = {transform::frequency(o, order.front()) - bin_width / 2,
                     transform::frequency(o, order.back()) + bin_width / 2};
    map.time_label = rate_known(job) ? "time (s)" : "time (samples)";
    map.frequency_label = rate_known(job) ? "frequency (Hz)" : "frequency (cycles per sample)";
    const bool amplitude = o.scaling == transform::Scaling::amplitude;
    map.value_label = amplitude ? "amplitude (dB re 1 V)"
                      : o.scaling == transform::Scaling::spectrum ? "power (dB re 1 V^2)"
                      : rate_known(job) ? "PSD (dB re 1 V^2/Hz)" : "PSD (dB re 1 V^2 per cycle/sample)";
    double top = -std::numeric_limits<double>::infinity();
    for (double v : grid.values) top = std::isfinite(v) ? std::max(top, v) : top;
    if (std::isfinite(top)) map.value_range = output::ValueRange{top - 120.0, top};
    map.time = {transform::segment_time(o, 0) - hop / 2, 0.0};
    return map;
}

// The terminal that shows standard output, one row short so that the
// shell's prompt after the drawing does not scroll it away; 80 x 24 cells
// on anything else.
output::CellSize terminal_cells() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 1)
        return {size.ws_col, size.ws_row - 1};
    return {80, 24};
}

int draw_pictures(const Job& job, const transform::SpectralOptions& o, const PictureGrid& grid,
                  std::size_t frames) {
    output::HeatMap map = heat_map_of(job, o, grid);
    const double hop = static_cast<double>(o.segment - o.overlap) / o.rate;
    map.time.high = transform::segment_time(o, frames - 1) + hop / 2;
    // A silent record has no level in dB: a picture of it would show a
    // colour scale of nothing.
    if (const std::string error = output::heat_map_error(map); !error.empty()) {
        report(job, shown_input(job.inputs[0]) + ": nothing to draw: " + error);
        return failed;
    }
    if (!job.chart.png.empty()) {
        const output::PictureFormat format = output::picture_format(job.chart.png).value_or(output::PictureFormat::png);
        const output::DrawnPicture picture = output::picture_bytes(output::heat_map_figure(map, 1200, 800), format);
        if (!picture.error.empty()) {
            report(job, picture.error);
            return failed;
        }
        if (!write_output(job, job.chart.png, picture.bytes, "picture file")) return failed;
    }
    if (job.spectra.show) {
        const output::ColourDepth depth = output::colour_depth(::isatty(STDOUT_FILENO) != 0, std::getenv("TERM"),
                                                               std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
        const std::string text = output::heat_map_text(map, terminal_cells(), depth);
        if (!write_output(job, "-", text, "output file")) return failed;
    }
    return succeeded;
}

// Whether every frame of the spectrogram is finite, as the other commands
// refuse a result that overflows before anything is written. A detrended
// sample is within four times the largest one, so |X|^2 is within
// 16 M^2 (sum w)^2, and (sum w)^2 <= N sum w^2: doubled, a density is
// within 32 M^2 N / rate and a spectrum within 32 M^2. Where that bound
// is finite nothing need be computed; otherwise the frames are computed
// once to see.
bool finite_frames(const Job& job, std::span<const double> x, const transform::SpectralOptions& o) {
    double largest = 0.0;
    for (double v : x) largest = std::max(largest, std::abs(v));
    double bound = 32.0 * largest * largest;
    if (o.scaling == transform::Scaling::density) bound = bound * static_cast<double>(o.segment) / o.rate;
    if (std::isfinite(bound)) return true;
    bool finite = true;
    transform::spectrogram(x, o, [&](std::size_t, std::span<const double> values) {
        finite = std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
        return finite;
    });
    return finite || finite_result(job, {{std::numeric_limits<double>::infinity()}});
}

int run_spectrogram(const Job& given) {
    Job job = given;
    std::optional<std::vector<Input>> inputs = record_inputs(job);
    if (!inputs) return failed;
    const std::span<const double> x = (*inputs)[0].samples();
    int status = succeeded;
    const std::optional<transform::SpectralOptions> o = options_of(job, x.size(), {tukey, 256, 8}, status);
    if (!o) return status;
    if (!finite_frames(job, x, *o)) return failed;
    const bool pictures = !job.chart.png.empty() || job.spectra.show;
    const std::size_t frames = transform::segment_count(*o, x.size());
    std::optional<PictureGrid> grid;
    if (pictures) grid.emplace(frames, transform::bin_count(*o));
    // With a picture asked for, the CSV is written only where -o names it.
    if (!pictures || !job.outputs.empty()) {
        if (!write_output(job, output_name(job, 0), spectrogram_pieces(job, x, *o, grid ? &*grid : nullptr),
                          "output file"))
            return failed;
    } else {
        const std::vector<std::size_t> order = ascending_bins(*o);
        const bool amplitude = o->scaling == transform::Scaling::amplitude;
        transform::spectrogram(x, *o, [&](std::size_t j, std::span<const double> values) {
            for (std::size_t i = 0; i < order.size(); ++i) grid->add(j, i, decibels(values[order[i]], amplitude));
            return true;
        });
    }
    inputs.reset();
    return pictures ? draw_pictures(job, *o, *grid, frames) : succeeded;
}

int run_peaks(const Job& given) {
    Job job = given;
    std::optional<std::vector<Input>> inputs = record_inputs(job);
    if (!inputs) return failed;
    const std::span<const double> x = (*inputs)[0].samples();
    transform::PeakOptions o;
    o.window = job.spectra.window.value_or(hann);
    o.detrend = job.detrend.value_or(transform::Detrend::mean);
    o.rate = rate_of(job).value_or(1.0);
    o.count = job.spectra.peak_count.value_or(10);
    o.min_height = job.spectra.min_height.value_or(0.0);
    o.min_distance = job.spectra.min_distance.value_or(0.0);
    // The record is given up to the peaks: a long one goes before the
    // second spectrum is made.
    std::vector<double>& record = (*inputs)[0].data.values;
    record.resize(x.size());
    const std::vector<transform::SpectralPeak> peaks = transform::spectral_peaks(std::move(record), o);
    for (const transform::SpectralPeak& p : peaks) {
        if (!finite_result(job, {{p.frequency, p.amplitude}})) return failed;
    }
    inputs.reset();
    const std::string frequency = frequency_column(job);
    std::string text;
    if (job.spectra.csv) {
        text = frequency + ",amplitude_v\n";
        for (const transform::SpectralPeak& p : peaks) {
            append(text, job, p.frequency);
            text += ",";
            append(text, job, p.amplitude);
            text += "\n";
        }
    } else {
        // Two columns, the amplitudes lined up after the widest frequency.
        std::vector<std::string> frequencies;
        std::size_t width = frequency.size();
        for (const transform::SpectralPeak& p : peaks) {
            frequencies.emplace_back();
            append(frequencies.back(), job, p.frequency);
            width = std::max(width, frequencies.back().size());
        }
        text = frequency + std::string(width + 2 - frequency.size(), ' ') + "amplitude_v\n";
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            text += frequencies[i] + std::string(width + 2 - frequencies[i].size(), ' ');
            append(text, job, peaks[i].amplitude);
            text += "\n";
        }
    }
    return write_output(job, output_name(job, 0), text, "output file") ? succeeded : failed;
}

std::vector<Flag> averaged_flags(std::string_view segment_help) {
    return {segment_flag(segment_help),
            overlap_flag("samples each segment shares with the next, or a percentage of the segment (default: half)"),
            nfft_flag(),
            window_flag("the segments' window, periodic as scipy.signal.get_window (default: hann)"),
            detrend_flag(),
            average_flag(),
            rate_flag(),
            digits_flag()};
}

}  // namespace

std::span<const Subcommand> spectra_subcommands() {
    static const Subcommand rows[] = {
        {"psd", "The power spectral density of a record: a periodogram, or Welch's average over segments.", "FILE",
         1, 1, 1,
         joined({segment_flag("Welch-average segments of N samples (default: one segment of the whole record, a "
                              "periodogram)"),
                 overlap_flag("samples each segment shares with the next, or a percentage of the segment (default: "
                              "half)"),
                 nfft_flag(),
                 window_flag("window of each segment (default: hann for Welch, rect for a periodogram)"),
                 detrend_flag(), scaling_flag(), sides_flag(), average_flag(), db_flag(), ref_flag(), rate_flag(),
                 digits_flag()},
                input_flags()),
         run_psd},
        {"csd", "The cross-spectral density conj(X) Y of two records, Welch-averaged.", "FILE SECOND", 2, 2, 2,
         joined(joined(averaged_flags("segments of N samples (default: 256, at most the record)"),
                       {power_scaling_flag(), sides_flag(), db_flag(), ref_flag(),
                        {"--form", "rect|degrees|radians", "real and imaginary parts, or magnitude and phase (default: "
                         "rect)", nullptr, set_form}}),
                input_flags()),
         run_csd},
        {"coherence", "The magnitude-squared coherence of two records, Welch-averaged.", "FILE SECOND", 2, 2, 1,
         joined(averaged_flags("segments of N samples (default: 256, at most the record)"), input_flags()),
         run_coherence},
        {"spectrogram", "Short-time power spectra of a record, a row for each segment.", "FILE", 1, 1, 1,
         joined({segment_flag("segments of N samples (default: 256, at most the record)"),
                 overlap_flag("samples each segment shares with the next, or a percentage (default: an eighth)"),
                 nfft_flag(),
                 window_flag("window of each segment (default: tukey:0.25)"), detrend_flag(), scaling_flag(),
                 sides_flag(), db_flag(), ref_flag(),
                 {"--long", "", "one line for each time and frequency instead of a row for each time", nullptr,
                  set_long},
                 {"--png", "FILE", "draw the spectrogram in dB as a heat map (PNG, or SVG or PDF by the name's "
                  "extension); the CSV is then written only with -o", nullptr, set_picture},
                 {"--show", "", "draw the spectrogram in dB in the terminal as coloured cells; the CSV is then "
                  "written only with -o", nullptr, set_show},
                 rate_flag(), digits_flag()},
                input_flags()),
         run_spectrogram},
        {"peaks", "The strongest spectral peaks of a record: frequency and amplitude of its tones.", "FILE", 1, 1, 1,
         joined({{"--count", "N", "at most N peaks, the highest (default: 10)", nullptr, set_peak_count},
                 {"--min-height", "A", "only peaks of at least this amplitude", nullptr, set_min_height},
                 {"--min-distance", "HZ", "peaks at least this far apart, the higher kept", nullptr,
                  set_min_distance},
                 window_flag("window of the record; amplitudes are corrected for it (default: hann)"),
                 detrend_flag(),
                 {"--csv", "", "write CSV instead of the table", nullptr, set_csv}, rate_flag(), digits_flag()},
                input_flags_but_count()),
         run_peaks},
    };
    return rows;
}

}  // namespace cli
