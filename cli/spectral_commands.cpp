// forward, inverse, autopower, crosspower and correlate: the transforms and
// the power spectra of data files, and the correlation of a spectrum.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "output/peak_table.h"
#include "transform/correlation_peaks.h"
#include "transform/jobs.h"
#include "transform/window.h"

namespace cli {
namespace {

// The coordinates come as an argument because they are not always the user's choice: forward and
// inverse pass the ones in the options, while autopower, crosspower and correlate pass power
// whatever the options hold. The two assignments have to follow transform::form_of, since they
// replace fields of the form it returns.
transform::ResultForm form_of(const Job& job, settings::CoordSystem coords) {
    transform::ResultForm form = transform::form_of(job.options);
    form.jobs = jobs_of(job);
    form.coord_system = coords;
    return form;
}

// True means the run is over, and the callers then return failed. They ask before the transform
// starts, so a refused length costs no computation.
bool refuse_empty_result(const Job& job, std::size_t count, transform::Direction direction) {
    return refused(job, transform::check_points_left(count, direction, job.options.freq_layout));
}

// The callers compare the lengths n, not the counts of samples read: files with 1000 and 1020
// values of their own pass if both have n = 1024.
bool refuse_different_sizes(const Job& job, std::size_t first, std::size_t second) {
    return refused(job, transform::check_same_size(first, second));
}

// The job's input: the files' own values (not the zero fill after them),
// which the job detrends and windows as the flags say, and with
// --window-correct divides by the window's coherent gain (a power spectrum
// then loses the gain's square with it).
transform::JobInput job_input(const Job& job, std::span<const Input> inputs, transform::Direction direction) {
    transform::JobInput input;
    // Read without a check, so the caller must pass at least one input.
    input.first = inputs[0].samples();
    if (inputs.size() > 1) input.second = inputs[1].samples();
    // One length serves both inputs, which is why the two-file commands call
    // refuse_different_sizes before they build this.
    input.length = inputs[0].data.n;
    // An inverse job keeps the default preparation, so window and detrend settings held by the job
    // are not passed on with a spectrum.
    if (direction == transform::Direction::forward) input.preparation = job.preparation;
    return input;
}

// The window's coherent gain over the last input's samples, on standard
// error.
void report_window(const Job& job, const std::vector<Input>& inputs) {
    const transform::Preparation& preparation = job.preparation;
    if (preparation.window == transform::Window::rect) return;
    // The gain is taken over the samples read, without the zero fill, because the window covers
    // just those. The vector must not be empty, as back() needs an element.
    const double gain = transform::coherent_gain(preparation.window, inputs.back().samples().size());
    char text[160];
    // snprintf cuts the text at 159 characters and the closing null, so a long name cannot overrun
    // the buffer. The temporary string gives the name a terminated form and lives until the call
    // has returned.
    std::snprintf(text, sizeof text, "notice: %s window, coherent gain %.6g%s",
                  std::string(transform::name_of(preparation.window)).c_str(), gain,
                  preparation.divide_gain ? " (divided out)" : "");
    report(job, text);
}

// The forward transform of one file in the memory its values were read
// into, which the result takes over.
transform::JobResult forward_in_place(const Job& job, Input& input, settings::CoordSystem coords) {
    // Both sizes are read before the values are moved out, because the input can no longer be
    // relied on for them afterwards. With 1000 samples filled up to 1024, points is 1000 and
    // length is 1024.
    const std::size_t points = input.samples().size();
    const std::size_t length = input.data.n;
    return transform::forward_job_in_place(std::move(input.data.values), points, length, job.preparation,
                                           form_of(job, coords));
}

// The shared body of forward and inverse: read, refuse what cannot be transformed, compute, then
// write. Each step that fails returns failed at once, so nothing is written unless the whole
// computation succeeded.
int run_transform(const Job& job, transform::Direction direction, settings::CoordSystem coords) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    if (direction == transform::Direction::forward) report_window(job, *inputs);
    // This refers into inputs, so it must not be used after the reset below.
    const datafile::LoadedData& first = (*inputs)[0].data;
    if (refuse_empty_result(job, first.n, direction)) return failed;
    if (inputs->size() > 1 && refuse_different_sizes(job, first.n, (*inputs)[1].data.n)) return failed;
    // A single forward input is computed in its own memory, which saves a second array of its
    // size. Two forward files, and an inverse of one or two, go through transform_job instead.
    // After the in-place call the first input has given up its values, so nothing below may read
    // them.
    const transform::JobResult result = direction == transform::Direction::forward && inputs->size() == 1
                                            ? forward_in_place(job, (*inputs)[0], coords)
                                            : transform::transform_job(job_input(job, *inputs, direction),
                                                                       direction, form_of(job, coords));
    if (kernel_failed(job, result)) return failed;
    // The result holds its own copy (or the input's memory, taken over): the rest goes back before the writes.
    inputs.reset();
    return write_components(job, result.data.first, result.data.second, result.count);
}

int run_forward(const Job& job) {
    return run_transform(job, transform::Direction::forward, job.options.coord_system);
}

int run_inverse(const Job& job) {
    return run_transform(job, transform::Direction::inverse, job.options.coord_system);
}

// Unlike run_transform, this refuses an empty result before it prints the window notice, so a
// refused file gets no notice. The spectrum is computed forward, so the job's window and detrend
// settings apply.
int run_autopower(const Job& job) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& loaded = (*inputs)[0].data;
    if (refuse_empty_result(job, loaded.n, transform::Direction::forward)) return failed;
    report_window(job, *inputs);
    const transform::JobResult result = transform::auto_power_job(
        job_input(job, *inputs, transform::Direction::forward), form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    // A power spectrum has a single component, so the second is passed empty.
    return write_components(job, result.data.first, {}, result.count);
}

int run_crosspower(const Job& job) {
    std::optional<std::vector<Input>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& first = (*inputs)[0].data;
    // The second input is taken without a size test, unlike in run_transform, so this command must
    // not be started with fewer than two. Both references end with the reset of inputs.
    const datafile::LoadedData& second = (*inputs)[1].data;
    if (refuse_empty_result(job, first.n, transform::Direction::forward)) return failed;
    if (refuse_different_sizes(job, first.n, second.n)) return failed;
    report_window(job, *inputs);
    const transform::JobResult result = transform::cross_power_job(
        job_input(job, *inputs, transform::Direction::forward), form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    return write_components(job, result.data.first, {}, result.count);
}

// Works on the correlation still in memory, not on the file just written, so the output digits do
// not affect which peaks are found. The sampling interval is dereferenced unchecked: call this
// only when --peaks was given.
int print_peak_table(const Job& job, std::span<const double> correlation, std::size_t count) {
    std::vector<transform::Peak> peaks = transform::find_peaks(correlation, count);
    transform::sort_peaks(peaks);
    const std::string table = output::peak_table_text(peaks, *job.correlate.peaks, job.options.precision);
    // The name "-" sends the table to standard output whatever -o says, since -o names the
    // correlation's file.
    return write_output(job, "-", table, "output file") ? succeeded : failed;
}

int run_correlate(const Job& job) {
    // Checked before the input is read, so a misuse costs no work. Without it the correlation and
    // the table would run together on standard output.
    if (job.correlate.peaks && output_name(job, 0) == "-") {
        report(job, "--peaks prints the table on standard output: give the correlation -o FILE");
        return misused;
    }
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    // The span covers the one input inside the optional, which therefore has to stay alive through
    // the call. The inverse direction also keeps any window off the spectrum.
    const transform::JobResult result =
        transform::transform_job(job_input(job, {&*input, 1}, transform::Direction::inverse),
                                 transform::Direction::inverse, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    // The correlation is written first, and a failure here leaves the table unprinted, so a
    // printed table means that its correlation was written.
    if (write_components(job, result.data.first, {}, result.count) != succeeded) return failed;
    if (!job.correlate.peaks) return succeeded;
    return print_peak_table(job, result.data.first, result.count);
}

// A value that positive_ratio turns down leaves the option empty, and the false result tells the
// caller so. As an interval, 1/256 means 0.00390625 seconds. If the flag is given twice, the later
// value replaces the earlier one.
bool set_peaks(std::string_view value, Job& job) {
    job.correlate.peaks = positive_ratio(value);
    return job.correlate.peaks.has_value();
}

}  // namespace

// The rows are static because the returned span only points at them; they are built on the first
// call and stay until the program ends. A row's flags have to match what its run function uses:
// inverse and correlate offer no window flags because job_input drops the preparation for them,
// and the three power commands offer no coordinates because they fix them.
std::span<const Subcommand> spectral_subcommands() {
    static const Subcommand rows[] = {
        {"forward", "The forward transform of one or two component files.", "FILE [SECOND]", 1, 2, 2,
         flags::with_input({flags::layout(), flags::coords(), flags::min_phase(), flags::window(), flags::detrend(),
                            flags::window_correct(), flags::digits(), flags::jobs()}),
         run_forward},
        {"inverse", "The inverse transform of one or two component files.", "FILE [SECOND]", 1, 2, 2,
         flags::with_input({flags::layout(), flags::coords(), flags::min_phase(), flags::digits(), flags::jobs()}),
         run_inverse},
        {"autopower", "The auto-power spectrum of real data.", "FILE", 1, 1, 1,
         flags::with_input({flags::layout(), flags::window(), flags::detrend(), flags::window_correct(),
                            flags::digits(), flags::jobs()}),
         run_autopower},
        {"crosspower", "The cross-power spectrum of two real data sets.", "FILE SECOND", 2, 2, 1,
         flags::with_input({flags::layout(), flags::window(), flags::detrend(), flags::window_correct(),
                            flags::digits(), flags::jobs()}),
         run_crosspower},
        {"correlate", "The correlation of a power spectrum, lag 0 in the middle.", "FILE", 1, 1, 1,
         flags::with_input({flags::layout(),
                            {"--peaks", "S",
                             "print the table of positive-lag peaks for this sampling interval, in seconds (a ratio "
                             "such as 1/256 too)",
                             nullptr, set_peaks},
                            flags::digits(), flags::jobs()}),
         run_correlate},
    };
    // The span takes its count from the array's type, so an added row needs no number changed
    // here.
    return rows;
}

}  // namespace cli
