// forward, inverse, autopower, crosspower and correlate: the transforms and
// the power spectra of data files, and the correlation of a spectrum.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "transform/correlation_peaks.h"
#include "transform/jobs.h"
#include "transform/window.h"

namespace cli {
namespace {

transform::ResultForm form_of(const Job& job, settings::CoordSystem coords) {
    transform::ResultForm form = transform::form_of(job.options);
    form.coord_system = coords;
    return form;
}

bool refuse_empty_result(const Job& job, std::size_t count, transform::Direction direction) {
    if (!transform::leaves_no_points(count, direction, job.options.freq_layout)) return false;
    report(job, "A one-point data set leaves no points when only positive frequencies are kept.");
    return true;
}

bool refuse_different_sizes(const Job& job, std::size_t first, std::size_t second) {
    if (transform::same_size(first, second)) return false;
    report(job, "The two data files are not the same size.");
    return true;
}

// The flags' detrending and window on the samples of every input (the
// file's values, not the zero fill after them), the window's coherent gain
// reported, and with --window-correct divided out: a power spectrum then
// loses the gain's square with it.
void prepare_samples(const Job& job, std::vector<Input>& inputs) {
    const transform::Preparation& preparation = job.preparation;
    double gain = 1.0;
    for (Input& input : inputs) {
        datafile::LoadedData& data = input.data;
        const std::span<double> samples(data.values.data(), std::min(data.points, data.values.size()));
        transform::remove_trend(samples, preparation.detrend);
        gain = transform::apply_window(samples, preparation.window);
        if (preparation.divide_gain) {
            for (double& v : samples) v /= gain;
        }
    }
    if (preparation.window == transform::Window::rect) return;
    char text[160];
    std::snprintf(text, sizeof text, "notice: %s window, coherent gain %.6g%s",
                  std::string(transform::name_of(preparation.window)).c_str(), gain,
                  preparation.divide_gain ? " (divided out)" : "");
    report(job, text);
}

int run_transform(const Job& job, transform::Direction direction, settings::CoordSystem coords) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    if (direction == transform::Direction::forward) prepare_samples(job, *inputs);
    const datafile::LoadedData& first = (*inputs)[0].data;
    if (refuse_empty_result(job, first.n, direction)) return failed;
    std::span<const double> second;
    if (inputs->size() > 1) {
        if (refuse_different_sizes(job, first.n, (*inputs)[1].data.n)) return failed;
        second = (*inputs)[1].data.values;
    }
    const transform::JobResult result =
        transform::transform_job(first.values, second, first.n, direction, form_of(job, coords));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();  // the result holds its own copy: the memory goes back before the writes
    return write_components(job, result.data.first, result.data.second, result.count);
}

int run_forward(const Job& job) {
    return run_transform(job, transform::Direction::forward, job.options.coord_system);
}

int run_inverse(const Job& job) {
    return run_transform(job, transform::Direction::inverse, job.options.coord_system);
}

int run_autopower(const Job& job) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& loaded = (*inputs)[0].data;
    if (refuse_empty_result(job, loaded.n, transform::Direction::forward)) return failed;
    prepare_samples(job, *inputs);
    const transform::JobResult result =
        transform::auto_power_job(loaded.values, loaded.n, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    return write_components(job, result.data.first, {}, result.count);
}

int run_crosspower(const Job& job) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& first = (*inputs)[0].data;
    const datafile::LoadedData& second = (*inputs)[1].data;
    if (refuse_empty_result(job, first.n, transform::Direction::forward)) return failed;
    if (refuse_different_sizes(job, first.n, second.n)) return failed;
    prepare_samples(job, *inputs);
    const transform::JobResult result = transform::cross_power_job(
        first.values, second.values, first.n, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    return write_components(job, result.data.first, {}, result.count);
}

int print_peak_table(const Job& job, std::span<const double> correlation, std::size_t count) {
    std::vector<transform::Peak> peaks = transform::find_peaks(correlation, count);
    transform::sort_peaks(peaks);
    const std::string table = transform::peak_table_text(peaks, *job.correlate.peaks, job.options.precision);
    return write_output(job, "-", table, "output file") ? succeeded : failed;
}

int run_correlate(const Job& job) {
    if (job.correlate.peaks && output_name(job, 0) == "-") {
        report(job, "--peaks prints the table on standard output: give the correlation -o FILE");
        return misused;
    }
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    const datafile::LoadedData& loaded = input->data;
    const transform::JobResult result = transform::transform_job(
        loaded.values, {}, loaded.n, transform::Direction::inverse, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    if (write_components(job, result.data.first, {}, result.count) != succeeded) return failed;
    if (!job.correlate.peaks) return succeeded;
    return print_peak_table(job, result.data.first, result.count);
}

bool set_peaks(std::string_view value, Job& job) { return set_positive(value, job.correlate.peaks); }

}  // namespace

std::span<const Subcommand> spectral_subcommands() {
    static const Subcommand rows[] = {
        {"forward", "The forward transform of one or two component files.", "FILE [SECOND]", 1, 2, 2,
         {flags::layout(), flags::coords(), flags::min_phase(), flags::window(), flags::detrend(),
          flags::window_correct()},
         run_forward},
        {"inverse", "The inverse transform of one or two component files.", "FILE [SECOND]", 1, 2, 2,
         {flags::layout(), flags::coords(), flags::min_phase()}, run_inverse},
        {"autopower", "The auto-power spectrum of real data.", "FILE", 1, 1, 1,
         {flags::layout(), flags::window(), flags::detrend(), flags::window_correct()}, run_autopower},
        {"crosspower", "The cross-power spectrum of two real data sets.", "FILE SECOND", 2, 2, 1,
         {flags::layout(), flags::window(), flags::detrend(), flags::window_correct()}, run_crosspower},
        {"correlate", "The correlation of a power spectrum, lag 0 in the middle.", "FILE", 1, 1, 1,
         {flags::layout(),
          {"--peaks", "S", "print the table of positive-lag peaks for this sampling interval, in seconds", nullptr,
           set_peaks}},
         run_correlate},
    };
    return rows;
}

}  // namespace cli
