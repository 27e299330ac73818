/*
 * Runs the subcommands' jobs. A run follows one path: check the flags, read all inputs, refuse
 * data the computation cannot take, compute, then write. A helper that refuses something reports
 * the reason itself, so its caller only returns a status. Spans and references point into the
 * loaded inputs or into a result, so those owners have to outlive their use, and several jobs free
 * the inputs once the result exists. The helpers in the unnamed namespace hold the steps the jobs
 * share; nothing is kept between runs.
 */
#include "cli/runs.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/files.h"
#include "datafile/data_export.h"
#include "datafile/data_file.h"
#include "datafile/data_import.h"
#include "datafile/number_stream.h"
#include "datafile/number_text.h"
#include "output/hpgl.h"
#include "output/printer_listing.h"
#include "output/screen_charts.h"
#include "platform/adapter.h"
#include "platform/graphics.h"
#include "transform/correlation_peaks.h"
#include "transform/jobs.h"
#include "transform/multiply.h"
#include "transform/window.h"
#include "shell/options.h"

namespace cli {
namespace {

constexpr int succeeded = 0;
constexpr int failed = 1;
constexpr int misused = 2;

platform::ContentProducer data_file_pieces(std::span<const double> values, std::size_t count) {
    // The lambda copies the span and the count, not the numbers. The storage behind the span must
    // stay alive and unchanged until write_output has run the producer.
    return [values, count](const platform::ContentSink& sink) {
        return datafile::put_data_file_text(values, count, sink);
    };
}

// Streamed, so that the text of a large result never stands whole in memory.
bool write_component(const Job& job, std::size_t i, std::span<const double> values, std::size_t count) {
    const std::string name = output_name(job, i);
    // An empty name means that no output was asked for this component. That counts as success, so
    // write_components carries on.
    if (name.empty()) return true;
    return write_output(job, name, data_file_pieces(values, count), "data file");
}

// Both components of a result, the second only where a second -o asks.
int write_components(const Job& job, std::span<const double> first, std::span<const double> second,
                     std::size_t count) {
    // The components go out in order and the first failure stops the job, so a failed second write
    // leaves the first file already written.
    if (!write_component(job, 0, first, count)) return failed;
    if (!write_component(job, 1, second, count)) return failed;
    return succeeded;
}

// Takes the result's form from the options but replaces the coordinate system with the caller's.
// The power jobs use this to force power whatever the options say.
transform::ResultForm form_of(const Job& job, settings::CoordSystem coords) {
    transform::ResultForm form = transform::form_of(job.options);
    form.coord_system = coords;
    return form;
}

// True means refused and already reported, so the caller returns failed at once. The direction
// matters because the test depends on it as well as on the count and the frequency layout.
bool refuse_empty_result(const Job& job, std::size_t count, transform::Direction direction) {
    if (!transform::leaves_no_points(count, direction, job.options.freq_layout)) return false;
    report(job, "A one-point data set leaves no points when only positive frequencies are kept.");
    return true;
}

// Has the same sense as refuse_empty_result: true after the message, false when the job may go on.
bool refuse_different_sizes(const Job& job, std::size_t first, std::size_t second) {
    if (transform::same_size(first, second)) return false;
    report(job, "The two data files are not the same size.");
    return true;
}

// The inputs of a job, every one read before anything is written.
std::optional<std::vector<datafile::LoadedData>> read_inputs(const Job& job) {
    // One input that cannot be read drops those already loaded, so a caller gets either every
    // input, in the order of job.inputs, or nothing.
    std::vector<datafile::LoadedData> loaded;
    for (const std::string& name : job.inputs) {
        std::optional<datafile::LoadedData> data = read_input(job, name);
        if (!data) return std::nullopt;
        loaded.push_back(std::move(*data));
    }
    return loaded;
}

// The flags' detrending and window on the samples of every input (the
// file's values, not the zero fill after them), the window's coherent gain
// reported, and with --window-correct divided out: a power spectrum then
// loses the gain's square with it.
void prepare_samples(const Job& job, std::vector<datafile::LoadedData>& inputs) {
    double gain = 1.0;
    for (datafile::LoadedData& data : inputs) {
        // The span writes through to the loaded values. With 1000 points in a vector of 1024 it
        // covers the first 1000 and leaves the last 24 alone; the minimum keeps it inside the
        // vector should points be the larger number.
        const std::span<double> samples(data.values.data(), std::min(data.points, data.values.size()));
        // The trend goes before the window is applied. Afterwards the samples are tapered, and a
        // mean or line fitted to them would no longer be that of the data.
        transform::remove_trend(samples, job.detrend);
        gain = transform::apply_window(samples, job.window);
        if (job.window_correct) {
            // With a gain of 0.5 every sample is doubled, so an amplitude computed from them
            // doubles and a power grows fourfold.
            for (double& v : samples) v /= gain;
        }
    }
    // The rectangular window gets no notice, with or without --window-correct. Detrending is not
    // mentioned either way.
    if (job.window == transform::Window::rect) return;
    char text[160];
    // The temporary std::string supplies the terminated text that %s needs and lives until the
    // call returns. snprintf cuts the line at 159 characters rather than overrun the buffer.
    std::snprintf(text, sizeof text, "notice: %s window, coherent gain %.6g%s",
                  std::string(transform::name_of(job.window)).c_str(), gain,
                  job.window_correct ? " (divided out)" : "");
    report(job, text);
}

// A transform the kernel could not run (no memory for its tables) leaves
// the data as it was: nothing is written rather than that under a
// result's name.
bool kernel_failed(const Job& job, const transform::JobResult& result) {
    // Has to be asked before any write, and returns true after the message like the refusals
    // above.
    if (result.kernel_failures == 0) return false;
    report(job, "malloc() error in fft function");
    return true;
}

// Serves both directions. One input is transformed alone; with two, the second is handed over as
// the other component of the same data set and must match the first in size.
int run_transform(const Job& job, transform::Direction direction, settings::CoordSystem coords) {
    std::optional<std::vector<datafile::LoadedData>> inputs = read_inputs(job);
    if (!inputs) return failed;
    // Detrending and windowing belong to time samples, so an inverse transform leaves its input as
    // read.
    if (direction == transform::Direction::forward) prepare_samples(job, *inputs);
    const datafile::LoadedData& first = (*inputs)[0];
    if (refuse_empty_result(job, first.n, direction)) return failed;
    // Stays empty when there is a single input, which is how transform_job is told that there is
    // no second component.
    std::span<const double> second;
    if (inputs->size() > 1) {
        if (refuse_different_sizes(job, first.n, (*inputs)[1].n)) return failed;
        second = (*inputs)[1].values;
    }
    const transform::JobResult result =
        transform::transform_job(first.values, second, first.n, direction, form_of(job, coords));
    if (kernel_failed(job, result)) return failed;
    // From here on first and second refer to freed memory. The lines below may use only the
    // result, which is why the count comes from there too.
    inputs.reset();  // the result holds its own copy: the memory goes back before the writes
    return write_components(job, result.data.first, result.data.second, result.count);
}

// Needs job.peaks to be set, since it is dereferenced here. The table always goes to standard
// output, so run_correlate first makes sure that the correlation itself does not.
int print_peak_table(const Job& job, std::span<const double> correlation, std::size_t count) {
    std::vector<transform::Peak> peaks = transform::find_peaks(correlation, count);
    transform::sort_peaks(peaks);
    const std::string table = transform::peak_table_text(peaks, *job.peaks, job.options.precision);
    return write_output(job, "-", table, "output file") ? succeeded : failed;
}

// The filter's flags: misused when the sampling frequency, the cutoff or
// the rolloff is missing or given twice, or there are more than two
// response files.
bool filter_flags_given(const Job& job) {
    if (job.rate && job.nyquist) {
        report(job, "--rate and --nyquist both give the sampling frequency: give one");
        return false;
    }
    // At most one of the two frequencies is left after the test above, so this one finds neither.
    // Passing it is what lets filter_settings dereference the cutoff, the rolloff and whichever
    // frequency was given.
    if ((!job.rate && !job.nyquist) || !job.cutoff || !job.rolloff) {
        report(job, "needs --rate F (or --nyquist F), --cutoff F and --rolloff R");
        return false;
    }
    // There are two responses at most because write_response has two columns to offer, amplitude
    // and phase. Index 2 is the first file beyond them.
    if (job.responses.size() > 2) {
        report(job, "one response file too many: '" + shown_output(job.responses[2]) + "'");
        return false;
    }
    return true;
}

// The settings of a filter of `count` points; empty after the message when
// the data or the initialization file cannot make one.
std::optional<transform::FilterSettings> filter_settings(const Job& job, transform::FilterKind kind,
                                                         std::size_t count) {
    // The count comes from the loaded file, so this can only be tested after reading, unlike the
    // flags.
    if (!transform::can_filter(count)) {
        report(job, "A one-point data set has no frequency spacing and cannot be filtered.");
        return std::nullopt;
    }
    const double base = job.options.rolloff_base;
    // The base comes from the options, not from a flag of this command, so a bad one ends in
    // failed and not in misused.
    if (!transform::valid_rolloff_base(base)) {
        std::string text;
        datafile::append_formatted(
            text, "The rolloff base in the initialization file (%g) must be a positive number other than 1.", base);
        report(job, text);
        return std::nullopt;
    }
    transform::FilterSettings settings;
    settings.kind = kind;
    // As the menus halve the sampling frequency typed.
    settings.nyquist = job.nyquist ? *job.nyquist : *job.rate / 2.0;
    settings.cutoff = *job.cutoff;
    settings.rolloff = *job.rolloff;
    settings.rolloff_base = base;
    settings.min_phase_amplitude = job.options.min_phase_amplitude;
    // Compared after the halving: --rate 1000 gives a limit of 500, the same as --nyquist 500, and
    // a cutoff of 600 is then turned down.
    if (!transform::cutoff_below_nyquist(settings.cutoff, settings.nyquist)) {
        report(job, "Cutoff frequency exceeds Nyquist limit of data set.");
        return std::nullopt;
    }
    return settings;
}

// The response as the menus' response file: amplitude, then zero phase.
int write_response(const Job& job, const transform::FilterResult& result) {
    // Kept as a named local so that it lasts through the loop below, where the view's phase may
    // still refer to it.
    const std::vector<double> phase(result.response.size(), 0.0);
    const transform::ResponseView view = transform::response_view(result.response, phase, job.options.freq_layout);
    // Without response files the loop does not run and the job succeeds. filter_flags_given has
    // already held the number to two, so every index after 0 is the phase.
    for (std::size_t i = 0; i < job.responses.size(); ++i) {
        const std::span<const double> values = i == 0 ? view.amplitude : view.phase;
        if (!write_output(job, job.responses[i], data_file_pieces(values, view.count), "data file"))
            return failed;
    }
    return succeeded;
}

int run_filter(const Job& job, transform::FilterKind kind) {
    // The flags come first, so a wrong command line is told without reading the file.
    if (!filter_flags_given(job)) return misused;
    std::optional<datafile::LoadedData> loaded = read_input(job, job.inputs[0]);
    if (!loaded) return failed;
    const std::optional<transform::FilterSettings> settings = filter_settings(job, kind, loaded->n);
    if (!settings) return failed;
    const transform::FilterResult result = transform::filter_job(loaded->values, loaded->n, *settings);
    const transform::JobResult& filtered = result.filtered;
    if (kernel_failed(job, filtered)) return failed;
    // The filtered data is written before the response. If a response file then fails, the status
    // is failed although the filtered data is already out.
    if (write_components(job, filtered.data.first, filtered.data.second, filtered.count) != succeeded)
        return failed;
    return write_response(job, result);
}

// The value range of a chart; empty after the message when every value is
// the same.
std::optional<std::pair<double, double>> chart_range(const Job& job, const datafile::LoadedData& data) {
    double minimum = 0.0;
    double maximum = 0.0;
    datafile::chart_range(data, minimum, maximum);
    // The comparison is exact: values that differ by the least amount still give a range. Equal
    // limits would leave the chart a height of zero to scale by.
    if (minimum == maximum) {
        std::string text;
        datafile::append_formatted(text, "All datapoints have the same value (%lf).", minimum);
        report(job, text);
        return std::nullopt;
    }
    return std::pair{minimum, maximum};
}

// The adapter KORVANE_ADAPTER names; a VGA where it names none, since the
// chart goes to a stream, not to this terminal.
settings::GraphicsSettings chart_graphics() {
    // Only the presence of the variable is tested here; what its text means is left to
    // video_adapter_code.
    const std::int16_t code = std::getenv("KORVANE_ADAPTER") != nullptr ? platform::video_adapter_code()
                                                                        : platform::adapter::vga;
    return shell::graphics_of(code);
}

// The Braille chart fills the terminal that shows standard output, one row
// short so that the shell's prompt after it does not scroll it away; 80 x
// 24 cells on anything else.
platform::TerminalSize chart_cells() {
    // The tests run left to right, so the size is looked at only after the ioctl has filled it in.
    // A terminal of 100 columns and 40 rows gives 100 x 39. One that reports zero columns, or
    // fewer than two rows, gets the fixed size, so the height never falls to zero.
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 1)
        return {size.ws_col, size.ws_row - 1};
    return {80, 24};
}

// The axis of `count` points that --interval (time-domain data) or
// --nyquist (frequency-domain data) gives; one of them is given.
output::Domain flagged_domain(const Job& job) {
    // The interval wins if both flags are set, so callers that must not accept both have to refuse
    // them first, as run_list and run_export do.
    return job.interval ? output::Domain::time : output::Domain::frequency;
}

// Dereferences --nyquist whenever --interval is absent, so one of the two has to be set before the
// call.
output::Axis flagged_axis(const Job& job, std::size_t count) {
    return output::listing_axis(flagged_domain(job), job.interval ? *job.interval : *job.nyquist, count,
                                job.options.freq_layout);
}

// True after the message, for a chart job without a style. Both chart jobs ask this first, and
// dereference job.style only afterwards.
bool needs_style(const Job& job) {
    if (job.style) return false;
    report(job, "needs --bars or --line");
    return true;
}

}  // namespace

int run_forward(const Job& job) {
    return run_transform(job, transform::Direction::forward, job.options.coord_system);
}

// Shares run_transform with the forward job, but the detrending and window flags have no effect in
// this direction.
int run_inverse(const Job& job) {
    return run_transform(job, transform::Direction::inverse, job.options.coord_system);
}

// Writes one component, the power, whatever coordinate system the options name.
int run_autopower(const Job& job) {
    std::optional<std::vector<datafile::LoadedData>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& loaded = (*inputs)[0];
    if (refuse_empty_result(job, loaded.n, transform::Direction::forward)) return failed;
    prepare_samples(job, *inputs);
    const transform::JobResult result =
        transform::auto_power_job(loaded.values, loaded.n, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    // The empty span stands in for a second component that a power result does not have. It is not
    // read as long as output_name gives no name for index 1.
    return write_components(job, result.data.first, {}, result.count);
}

int run_crosspower(const Job& job) {
    std::optional<std::vector<datafile::LoadedData>> inputs = read_inputs(job);
    if (!inputs) return failed;
    const datafile::LoadedData& first = (*inputs)[0];
    // Indexed without a check, so the job has to carry two input names by the time it gets here.
    const datafile::LoadedData& second = (*inputs)[1];
    if (refuse_empty_result(job, first.n, transform::Direction::forward)) return failed;
    // Both refusals come before the samples are touched, so a pair that is turned down prints no
    // window notice.
    if (refuse_different_sizes(job, first.n, second.n)) return failed;
    prepare_samples(job, *inputs);
    const transform::JobResult result = transform::cross_power_job(
        first.values, second.values, first.n, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    inputs.reset();
    return write_components(job, result.data.first, {}, result.count);
}

// The input is taken as a power spectrum, whose inverse transform is the correlation. That is why
// the direction is inverse while the form is forced to power.
int run_correlate(const Job& job) {
    // With both on standard output the table would run into the correlation's numbers. The test
    // needs only the flags, so it comes before the file is read.
    if (job.peaks && output_name(job, 0) == "-") {
        report(job, "--peaks prints the table on standard output: give the correlation -o FILE");
        return misused;
    }
    std::optional<datafile::LoadedData> loaded = read_input(job, job.inputs[0]);
    if (!loaded) return failed;
    const transform::JobResult result = transform::transform_job(
        loaded->values, {}, loaded->n, transform::Direction::inverse, form_of(job, settings::CoordSystem::power));
    if (kernel_failed(job, result)) return failed;
    // The correlation goes out first, so no table is printed for a correlation that could not be
    // written.
    if (write_components(job, result.data.first, {}, result.count) != succeeded) return failed;
    if (!job.peaks) return succeeded;
    return print_peak_table(job, result.data.first, result.count);
}

int run_lowpass(const Job& job) { return run_filter(job, transform::FilterKind::low_pass); }

int run_highpass(const Job& job) { return run_filter(job, transform::FilterKind::high_pass); }

// Works on the open streams instead of loading both files: the two counts are read and compared
// first, then read_products takes the values from the same streams.
int run_multiply(const Job& job) {
    // Declared before the streams, so the descriptors outlive them: locals are destroyed in
    // reverse order.
    const platform::FileDescriptor first_file = open_input(job, job.inputs[0]);
    if (first_file.fd < 0) return failed;
    const platform::FileDescriptor second_file = open_input(job, job.inputs[1]);
    if (second_file.fd < 0) return failed;
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
    // Reading the count moves the stream on to the values, so both counts have to be taken before
    // read_products and only once.
    const std::optional<int> first_count = transform::read_product_count(first);
    const std::optional<int> second_count = transform::read_product_count(second);
    if (!first_count || !second_count) {
        report(job, "A data file does not begin with a number of points.");
        return failed;
    }
    // Once the counts are known to be equal, testing the first against the limit covers both.
    if (*first_count != *second_count) {
        report(job, "Different size input files.");
        return failed;
    }
    // The menus' limit is the product block's 16-bit size; the command line
    // takes what every other command takes.
    if (*first_count < 1 || static_cast<std::size_t>(*first_count) > point_limit) {
        // A count below 1 is caught by the left-hand test, before the cast to an unsigned type
        // could turn it into a huge number. A count of -5 is therefore reported as -5.
        report(job, "The data files hold " + std::to_string(*first_count) + " points; only 1 to " +
                        std::to_string(point_limit) + " can be multiplied.");
        return failed;
    }
    const std::vector<double> products = transform::read_products(first, second, *first_count);
    return write_output(job, output_name(job, 0), transform::product_file_text(products), "output file")
               ? succeeded
               : failed;
}

int run_hpgl(const Job& job) {
    if (needs_style(job)) return misused;
    std::optional<datafile::LoadedData> loaded = read_input(job, job.inputs[0]);
    if (!loaded) return failed;
    const std::optional<std::pair<double, double>> range = chart_range(job, *loaded);
    if (!range) return failed;
    // chart_range has made sure that the two limits differ, so either chart has a height to scale
    // to.
    const std::string plot =
        *job.style == output::ChartStyle::bars
            ? output::hpgl_bar_chart_commands(loaded->values, loaded->n, range->first, range->second)
            : output::hpgl_line_graph_commands(loaded->values, loaded->n, range->first, range->second);
    return write_output(job, output_name(job, 0), plot, "output file") ? succeeded : failed;
}

int run_chart(const Job& job) {
    if (needs_style(job)) return misused;
    std::optional<datafile::LoadedData> loaded = read_input(job, job.inputs[0]);
    if (!loaded) return failed;
    const settings::GraphicsSettings graphics = chart_graphics();
    // A mode of 0 means that the chosen adapter has no graphics. This has to stop the job before a
    // canvas is made for that mode.
    if (graphics.graphics_mode == 0) {
        report(job, "This program does not support screen graphics on this computer.");
        return failed;
    }
    const std::optional<std::pair<double, double>> range = chart_range(job, *loaded);
    if (!range) return failed;
    platform::Canvas canvas = platform::make_mode_canvas(graphics.graphics_mode);
    const output::ChartFrame frame{loaded->n, range->first, range->second, graphics.plot_bottom_row,
                                   graphics.plot_top_row};
    // The chart is drawn once into the canvas; the PNG and the terminal's picture below are both
    // made from it.
    output::draw_chart(*job.style, loaded->values, frame, output::canvas_sink(canvas));
    if (!job.png.empty()) {
        const std::string image = platform::png_image(canvas);
        // An empty image is how a failed encoding shows itself. It is caught here so that no empty
        // file is written under the PNG's name.
        if (image.empty()) {
            report(job, "cannot encode the chart as PNG");
            return failed;
        }
        if (!write_output(job, job.png, image, "chart snapshot")) return failed;
    }
    // The sixel image gets a newline of its own, so that what follows starts on a fresh line. This
    // output comes last, so a failed PNG shows no chart.
    const std::string shown = platform::sixel_wanted()
                                  ? platform::sixel_image(canvas) + "\n"
                                  : output::braille_lines(platform::braille_cells(canvas, chart_cells()));
    return write_output(job, "-", shown, "output file") ? succeeded : failed;
}

int run_list(const Job& job) {
    // The two are equal when both flags are given or neither is, so one test refuses both cases
    // and leaves exactly one set for flagged_axis.
    if (job.interval.has_value() == job.nyquist.has_value()) {
        report(job, "needs --interval S (time-domain data) or --nyquist F (frequency-domain data)");
        return misused;
    }
    std::optional<datafile::LoadedData> loaded = read_input(job, job.inputs[0]);
    if (!loaded) return failed;
    const output::Domain domain = flagged_domain(job);
    const output::Axis axis = flagged_axis(job, loaded->n);
    // Streamed: a listing takes about 27 bytes a point.
    const platform::ContentProducer listing = [&](const platform::ContentSink& sink) {
        // The lambda captures by reference, so it may run only while this function's locals exist.
        // write_output below is called within that time.
        return output::put_listing_text(job.inputs[0], loaded->values, loaded->n, domain, axis,
                                        job.options.precision, sink);
    };
    return write_output(job, output_name(job, 0), listing, "output file") ? succeeded : failed;
}

int run_import(const Job& job) {
    const std::string& name = job.inputs[0];
    datafile::ImportOptions options;
    options.column = job.column;
    options.channel = job.channel;
    options.decimal_comma = job.decimal_comma;
    options.check_spacing = job.check_spacing;
    options.from = job.from;
    options.count = job.count;
    // The importer is told the limit that the command line sets itself.
    options.point_limit = point_limit;
    const datafile::Imported imported = name == "-" ? datafile::import_descriptor(STDIN_FILENO, options)
                                                    : datafile::import_file(name, options);
    const std::string shown = shown_input(name);
    // An import error ends the job before any notice is reported or any output opened.
    if (!imported.error.empty()) {
        report(job, shown + ": " + imported.error);
        return failed;
    }
    // The notices and the number of points are reported before the write, so they appear even when
    // the output then fails.
    for (const std::string& notice : imported.notices) report(job, "notice: " + shown + ": " + notice);
    report(job, "notice: " + shown + ": " + std::to_string(imported.values.size()) + " points");
    return write_output(job, output_name(job, 0), datafile::imported_data_file(imported), "data file") ? succeeded
                                                                                                       : failed;
}

int run_export(const Job& job) {
    // Neither flag is accepted here, unlike in run_list: the export then simply gets no axis from
    // this function, except for the format below.
    if (job.interval && job.nyquist) {
        report(job, "give --interval (time-domain data) or --nyquist (frequency-domain data), not both");
        return misused;
    }
    if (job.format == datafile::ExportFormat::sox_dat && !job.interval) {
        report(job, "--format sox-dat holds time-domain data: it needs --interval S");
        return misused;
    }
    // Every input is read before the text is made, so one that cannot be read leaves no partial
    // export.
    std::vector<CountedInput> inputs;
    for (const std::string& name : job.inputs) {
        std::optional<CountedInput> input = read_counted_input(job, name);
        if (!input) return failed;
        inputs.push_back(std::move(*input));
    }
    datafile::ExportOptions options;
    options.format = job.format;
    if (job.interval || job.nyquist) {
        // All components share one axis, laid out for the n of the first input.
        const output::Axis axis = flagged_axis(job, inputs[0].data.n);
        options.axis = {job.interval ? datafile::AxisName::time : datafile::AxisName::frequency, axis.start,
                        axis.step};
    }
    std::vector<std::span<const double>> components;
    for (const CountedInput& input : inputs) {
        // Only the counted values are exported: a count of 1000 in a vector of 1024 gives the
        // first 1000. The count must not exceed the vector's size. The spans point into inputs,
        // which must not change until export_text is done.
        components.push_back(std::span<const double>(input.data.values).first(input.count));
    }
    const datafile::Exported exported = datafile::export_text(components, options);
    if (!exported.error.empty()) {
        report(job, exported.error);
        return failed;
    }
    return write_output(job, output_name(job, 0), exported.text, "output file") ? succeeded : failed;
}

}  // namespace cli
