// plot: series from data files, columns of text, sox text or sound files,
// drawn with labelled axes in the terminal or as a PNG, SVG or PDF file.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/files.h"
#include "cli/picture_output.h"
#include "cli/subcommands.h"
#include "datafile/data_import.h"
#include "output/picture_file.h"
#include "output/plot_cairo.h"
#include "output/plot_figure.h"
#include "output/plot_series.h"
#include "output/plot_terminal.h"
#include "output/printer_listing.h"

namespace cli {
namespace {

constexpr std::pair<int, int> default_picture_size{1200, 800};
// The largest side a picture may have, in pixels: cairo's image of 8192 x
// 8192 pixels takes 256 MB before it is encoded.
constexpr int largest_picture_side = 8192;

std::string lower_case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_one_of(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

// What a column's heading says the column is the axis of.
enum class AxisKind { none, index, time, frequency };

AxisKind axis_kind(const std::string& heading) {
    const std::string name = lower_case(heading);
    if (is_one_of(name, {"index", "point", "n", "k", "sample", "lag"})) return AxisKind::index;
    if (is_one_of(name, {"time", "t", "s", "sec", "seconds", "time (s)", "time_s", "time/s", "zeit", "temps",
                         "tiempo", "tempo", "tid", "czas"}) ||
        name.starts_with("time (") || name.starts_with("time_")) {
        return AxisKind::time;
    }
    if (is_one_of(name, {"frequency", "freq", "f", "hz", "frequency (hz)", "frequency_hz", "freq_hz", "f_hz"}) ||
        name.starts_with("frequency (") || name.starts_with("frequency_")) {
        return AxisKind::frequency;
    }
    return AxisKind::none;
}

// The units korvane's own headings write after an underscore ("time_s",
// "frequency_cycles_per_sample", "psd_v2_per_hz"), as a reader writes them.
struct UnitWords {
    std::string_view heading;
    std::string_view shown;
};
constexpr UnitWords time_units[] = {{"s", "s"}, {"samples", "samples"}};
constexpr UnitWords frequency_units[] = {{"hz", "Hz"}, {"cycles_per_sample", "cycles/sample"}};
constexpr UnitWords value_units[] = {{"v", "V"},
                                     {"v2", "V^2"},
                                     {"v2_per_hz", "V^2/Hz"},
                                     {"v2_per_cycle_per_sample", "V^2 per cycle/sample"},
                                     {"deg", "degrees"},
                                     {"rad", "radians"}};

std::optional<std::string_view> unit_shown(std::string_view unit, std::span<const UnitWords> units) {
    for (const UnitWords& u : units) {
        if (unit == u.heading) return u.shown;
    }
    return std::nullopt;
}

// NAME_UNIT as "NAME (UNIT)" and NAME_db_UNIT as "NAME (dB, UNIT)", the
// name the shortest that leaves a unit of units; nothing for another heading.
std::optional<std::string> heading_with_unit(std::string_view heading, std::span<const UnitWords> units) {
    for (std::size_t cut = heading.find('_'); cut != std::string_view::npos; cut = heading.find('_', cut + 1)) {
        const std::string_view name = heading.substr(0, cut);
        std::string_view unit = heading.substr(cut + 1);
        const bool db = unit.starts_with("db_");
        if (db) unit.remove_prefix(3);
        if (const auto shown = unit_shown(unit, units); shown && !name.empty()) {
            return std::string(name) + (db ? " (dB, " : " (") + std::string(*shown) + ")";
        }
    }
    return std::nullopt;
}

// The unit after an axis heading's first underscore, where it is one of units.
std::string axis_unit(const std::string& heading, std::span<const UnitWords> units, std::string_view otherwise) {
    const std::size_t cut = heading.find('_');
    const std::optional<std::string_view> shown =
        cut == std::string::npos ? std::nullopt : unit_shown(lower_case(heading.substr(cut + 1)), units);
    return std::string(shown.value_or(otherwise));
}

std::string axis_name(AxisKind kind, const std::string& heading) {
    const bool has_unit = heading.find('(') != std::string::npos;
    switch (kind) {
        case AxisKind::time: return has_unit ? heading : "time (" + axis_unit(heading, time_units, "s") + ")";
        case AxisKind::frequency:
            return has_unit ? heading : "frequency (" + axis_unit(heading, frequency_units, "Hz") + ")";
        case AxisKind::index: return heading;
        case AxisKind::none: break;
    }
    return heading;
}

// A column's heading as the name of the values it holds.
std::string value_name(const std::string& heading) {
    return heading_with_unit(heading, value_units).value_or(heading);
}

// A heading a reader would call a name (a data file's header line of
// numbers is none).
bool is_name(const std::string& heading) {
    return std::any_of(heading.begin(), heading.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool strictly_increasing(const std::vector<double>& values) {
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (!(values[i] > values[i - 1])) return false;
    }
    return values.size() >= 2;
}

// The series one input gives, with the x axis's name where it gives one.
struct InputSeries {
    std::vector<output::PlotSeries> series;
    std::string x_label;
    std::string y_label;
    bool axis_known = false;  // the input gave the x values (a time or axis column, a rate)
};

// The axis column of a table: a time column the importer found, a first
// column whose heading names an axis (korvane's own "index" before a time
// or frequency column gives way to it), or, without headings, a first
// column that only increases.
std::optional<std::size_t> table_axis(const datafile::Imported& imported) {
    const auto& columns = imported.columns;
    if (imported.time_column) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].number == *imported.time_column) return i;
        }
    }
    const AxisKind first = axis_kind(columns[0].name);
    if (first == AxisKind::index && columns.size() > 2 && axis_kind(columns[1].name) != AxisKind::none &&
        axis_kind(columns[1].name) != AxisKind::index) {
        return 1;
    }
    if (first != AxisKind::none) return 0;
    const bool headed = std::any_of(columns.begin(), columns.end(), [](const auto& c) { return is_name(c.name); });
    if (!headed && strictly_increasing(columns[0].values)) return 0;
    return std::nullopt;
}

// Whether the column is the one --column asked for: by its number, or by
// the heading of the column the importer took for it.
bool is_asked_column(const datafile::ImportedColumn& column, const datafile::Imported& imported,
                     const std::string& asked) {
    if (const std::optional<std::size_t> number = whole_number(asked)) return column.number == *number;
    return column.name == imported.heading;
}

// Every numeric column but the axis against it, or only the one asked for.
InputSeries table_series(datafile::Imported& imported, const std::string& asked) {
    InputSeries out;
    const std::optional<std::size_t> axis = table_axis(imported);
    for (std::size_t i = 0; i < imported.columns.size(); ++i) {
        datafile::ImportedColumn& column = imported.columns[i];
        if (!asked.empty() && !is_asked_column(column, imported, asked)) continue;
        if (axis && i < *axis && axis_kind(column.name) == AxisKind::index) continue;  // the index before the axis
        if (axis && i == *axis) continue;
        output::PlotSeries series;
        series.name = is_name(column.name) ? column.name : "column " + std::to_string(column.number);
        series.y = std::move(column.values);  // the axis column is never moved from
        if (axis) series.x = imported.columns[*axis].values;
        out.series.push_back(std::move(series));
    }
    // One column against the axis: its heading names the values.
    if (out.series.size() == 1 && is_name(out.series[0].name)) out.y_label = value_name(out.series[0].name);
    if (axis) {
        const std::string& heading = imported.columns[*axis].name;
        AxisKind kind = axis_kind(heading);
        if (imported.time_column && kind == AxisKind::none) kind = AxisKind::time;
        out.x_label = axis_name(kind, heading);
        if (out.x_label.empty()) out.x_label = "column " + std::to_string(imported.columns[*axis].number);
        out.axis_known = true;
    }
    return out;
}

InputSeries single_series(datafile::Imported& imported, const std::string& shown, const std::string& heading) {
    InputSeries out;
    output::PlotSeries series;
    series.name = shown;
    series.y = std::move(imported.values);
    if (imported.interval) {
        series.x_step = *imported.interval;
        out.x_label = "time (s)";
        out.axis_known = true;
    }
    if (is_name(heading)) out.y_label = value_name(heading);
    out.series.push_back(std::move(series));
    return out;
}

// The importer's options, every column kept for the axis column beside
// the one asked for.
datafile::ImportOptions plot_import_options(const Job& job) {
    datafile::ImportOptions options = import_options(job);
    options.every_column = job.input.channel == 0;
    return options;
}

// A sound file's channels, each a series: the first one read, then the
// others.
std::optional<InputSeries> every_channel(const Job& job, const std::string& name, datafile::ImportOptions options,
                                         int channels, InputSeries input) {
    const std::string shown = shown_input(name);
    input.series[0].name = shown + ": channel 1";
    for (int channel = 2; channel <= channels; ++channel) {
        options.channel = channel;
        // A sound on standard input is read again from its start; from a
        // pipe, which cannot be, the first channel stands alone.
        if (name == "-" && ::lseek(STDIN_FILENO, 0, SEEK_SET) != 0) {
            report(job, "notice: " + shown + ": a sound on a pipe: channel 1 of " + std::to_string(channels) +
                            " drawn (--channel picks another)");
            input.series[0].name = shown;
            return input;
        }
        datafile::Imported imported = name == "-" ? datafile::import_descriptor(STDIN_FILENO, options)
                                                  : datafile::import_file(name, options);
        if (!imported.error.empty()) {
            report(job, shown + ": " + imported.error);
            return std::nullopt;
        }
        output::PlotSeries series;
        series.name = shown + ": channel " + std::to_string(channel);
        series.y = std::move(imported.values);
        series.x_step = input.series[0].x_step;
        input.series.push_back(std::move(series));
    }
    return input;
}

// A data file's values, as every command reads them.
InputSeries data_file_series(const Input& input, const std::string& shown) {
    InputSeries out;
    output::PlotSeries series;
    series.name = shown;
    const std::span<const double> samples = input.samples();
    series.y.assign(samples.begin(), samples.end());
    out.series.push_back(std::move(series));
    return out;
}

std::optional<InputSeries> read_series(const Job& job, const std::string& name) {
    const datafile::ImportOptions options = plot_import_options(job);
    std::optional<AnyInput> input = read_any_input(job, name, options);
    if (!input) return std::nullopt;
    const std::string shown = shown_input(name);
    if (input->data_file) return data_file_series(*input->data_file, shown);
    datafile::Imported& imported = input->imported;
    if (imported.columns.size() >= 2) {
        InputSeries table = table_series(imported, job.input.column);
        // The axis column itself, asked for, is plotted against its index.
        if (!table.series.empty()) return table;
    }
    const std::string heading = imported.heading;
    const int channels = job.input.channel == 0 ? imported.channels : 1;
    InputSeries series = single_series(imported, shown, heading);
    if (channels > 1) return every_channel(job, name, options, channels, std::move(series));
    return series;
}

// The x axis of data without one of its own, from --interval, --rate or
// --nyquist (as list and export take it).
void apply_flagged_axis(const Job& job, InputSeries& input) {
    const SamplingFlags& sampling = job.sampling;
    for (output::PlotSeries& series : input.series) {
        if (sampling.nyquist) {
            const output::Axis axis = output::listing_axis(output::Domain::frequency, *sampling.nyquist,
                                                           series.y.size(), job.options.freq_layout);
            series.x_start = axis.start;
            series.x_step = axis.step;
        } else if (sampling.interval || sampling.rate) {
            series.x_step = sampling.interval ? *sampling.interval : 1.0 / *sampling.rate;
        }
    }
    if (sampling.nyquist) input.x_label = "frequency (Hz)";
    if (sampling.interval || sampling.rate) input.x_label = "time (s)";
    if (!input.x_label.empty()) input.axis_known = true;
}

std::string plural(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

void to_decibels(const Job& job, output::Plot& plot) {
    for (output::PlotSeries& series : plot.series) {
        const auto finite_before = std::count_if(series.y.begin(), series.y.end(), [](double v) { return std::isfinite(v); });
        output::to_decibels(series.y, *job.plot.decibels);
        const auto finite_after = std::count_if(series.y.begin(), series.y.end(), [](double v) { return std::isfinite(v); });
        if (finite_after < finite_before && finite_after > 0) {
            const char* none = *job.plot.decibels == output::Decibels::power ? "at or below 0" : "of 0";
            report(job, "notice: " + series.name + ": " +
                            plural(static_cast<std::size_t>(finite_before - finite_after), "value") + " " + none +
                            " left out: no dB value");
        }
    }
}

// The plot the inputs make; empty after the reason.
std::optional<output::Plot> make_plot(const Job& job) {
    output::Plot plot;
    std::string x_label, y_label;
    for (const std::string& name : job.inputs) {
        std::optional<InputSeries> input = read_series(job, name);
        if (!input) return std::nullopt;
        if (!input->axis_known) apply_flagged_axis(job, *input);
        if (job.inputs.size() > 1 && input->series.size() > 1) {
            for (output::PlotSeries& series : input->series) series.name = shown_input(name) + ": " + series.name;
        }
        if (x_label.empty()) x_label = input->x_label;
        if (plot.series.empty()) y_label = input->y_label;
        for (output::PlotSeries& series : input->series) plot.series.push_back(std::move(series));
    }
    if (plot.series.size() > 1) y_label.clear();
    if (job.plot.decibels) {
        to_decibels(job, plot);
        y_label = y_label.empty() ? "level (dB)" : y_label + " (dB)";
    }
    plot.style = job.plot.style.value_or(output::PlotStyle::lines);
    plot.title = job.plot.title.value_or("");
    plot.x_label = job.plot.x_label.value_or(x_label.empty() ? "index" : x_label);
    plot.y_label = job.plot.y_label.value_or(y_label);
    plot.x_scale = job.plot.log_x ? output::AxisScale::log : output::AxisScale::linear;
    plot.y_scale = job.plot.log_y ? output::AxisScale::log : output::AxisScale::linear;
    plot.x_range = job.plot.x_range;
    plot.y_range = job.plot.y_range;
    return plot;
}

// The axes, with a notice for each series a log axis left points out of;
// empty after the reason.
std::optional<output::PlotFrame> frame_of(const Job& job, const output::Plot& plot, int x_ticks, int y_ticks) {
    output::PlotFrame frame = output::frame_plot(plot, x_ticks, y_ticks);
    if (!frame.error.empty()) {
        report(job, frame.error);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < plot.series.size(); ++i) {
        if (frame.left_out[i] == 0) continue;
        report(job, "notice: " + plot.series[i].name + ": " + plural(frame.left_out[i], "point") +
                        " at or below 0 left out of the log axis");
    }
    return frame;
}

int write_picture(const Job& job, const output::Plot& plot, output::PictureFormat format) {
    const auto [width, height] = job.plot.size.value_or(default_picture_size);
    const std::optional<output::PlotFrame> frame =
        frame_of(job, plot, output::picture_x_ticks(width), output::picture_y_ticks(height));
    if (!frame) return failed;
    const output::DrawnPicture picture = output::picture_bytes(output::plot_figure(plot, *frame, width, height), format);
    if (!picture.error.empty()) {
        report(job, picture.error);
        return failed;
    }
    return write_output(job, job.outputs[0], picture.bytes, "picture") ? succeeded : failed;
}

int draw_in_terminal(const Job& job, const output::Plot& plot) {
    const OutputWindow window = output_window();
    const output::CellSize cells =
        job.plot.size ? output::CellSize{job.plot.size->first, job.plot.size->second} : window.cells;
    if (sixel_asked()) {
        // A cell is taken as 10 x 20 pixels where the terminal does not say.
        const int width = window.pixel_width > 0 && !job.plot.size ? window.pixel_width : cells.columns * 10;
        const int height = window.pixel_height > 0 && !job.plot.size ? window.pixel_height : cells.rows * 20;
        const std::optional<output::PlotFrame> frame =
            frame_of(job, plot, output::picture_x_ticks(width), output::picture_y_ticks(height));
        if (!frame) return failed;
        const output::Raster raster = output::cairo_raster(output::plot_figure(plot, *frame, width, height));
        if (!raster.error.empty()) {
            report(job, raster.error);
            return failed;
        }
        return write_output(job, "-", output::sixel_from_raster(raster.width, raster.height, raster.pixels) + "\n",
                            "output file")
                   ? succeeded
                   : failed;
    }
    const std::optional<output::PlotFrame> frame =
        frame_of(job, plot, output::text_x_ticks(cells), output::text_y_ticks(cells));
    if (!frame) return failed;
    const std::string text = output::plot_text(plot, *frame, cells, output_colour_depth());
    return write_output(job, "-", text, "output file") ? succeeded : failed;
}

int run_plot(const Job& job) {
    std::optional<output::PictureFormat> format;
    if (!job.outputs.empty()) {
        format = output::picture_format(job.outputs[0]);
        if (!format) {
            report(job, shown_output(job.outputs[0]) + ": give a picture file's name ending in .png, .svg or .pdf");
            return misused;
        }
    }
    if (job.plot.log_x && job.plot.x_range && job.plot.x_range->low <= 0) {
        report(job, "--xrange must lie above 0 on a log axis (--logx)");
        return misused;
    }
    if (job.plot.log_y && job.plot.y_range && job.plot.y_range->low <= 0) {
        report(job, "--yrange must lie above 0 on a log axis (--logy)");
        return misused;
    }
    if (job.sampling.interval && job.sampling.nyquist) {
        report(job, "give --interval (time-domain data) or --nyquist (frequency-domain data), not both");
        return misused;
    }
    const std::optional<output::Plot> plot = make_plot(job);
    if (!plot) return failed;
    return format ? write_picture(job, *plot, *format) : draw_in_terminal(job, *plot);
}

// The style: refused when the other one was given before.
bool set_style(Job& job, output::PlotStyle style) {
    if (job.plot.style && *job.plot.style != style) job.plot.style_clash = true;
    job.plot.style = style;
    return true;
}

bool set_bars(std::string_view, Job& job) { return set_style(job, output::PlotStyle::bars); }
bool set_points(std::string_view, Job& job) { return set_style(job, output::PlotStyle::points); }

bool set_title(std::string_view value, Job& job) {
    job.plot.title = std::string(value);
    return true;
}
bool set_x_label(std::string_view value, Job& job) {
    job.plot.x_label = std::string(value);
    return true;
}
bool set_y_label(std::string_view value, Job& job) {
    job.plot.y_label = std::string(value);
    return true;
}
bool set_log_x(std::string_view, Job& job) {
    job.plot.log_x = true;
    return true;
}
bool set_log_y(std::string_view, Job& job) {
    job.plot.log_y = true;
    return true;
}

bool set_decibels(std::string_view value, Job& job) {
    if (value.empty() || value == "power") {
        job.plot.decibels = output::Decibels::power;
    } else if (value == "amplitude") {
        job.plot.decibels = output::Decibels::amplitude;
    } else {
        return false;
    }
    return true;
}

// "A:B", two finite numbers with A below B.
std::optional<output::ValueRange> value_range(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<double> low = finite_number(text.substr(0, colon));
    const std::optional<double> high = finite_number(text.substr(colon + 1));
    if (!low || !high || !(*low < *high)) return std::nullopt;
    return output::ValueRange{*low, *high};
}

bool set_x_range(std::string_view value, Job& job) {
    job.plot.x_range = value_range(value);
    return job.plot.x_range.has_value();
}
bool set_y_range(std::string_view value, Job& job) {
    job.plot.y_range = value_range(value);
    return job.plot.y_range.has_value();
}

// "WxH": two whole numbers, each from 8 up to the largest side.
bool set_size(std::string_view value, Job& job) {
    const std::size_t x = value.find('x');
    if (x == std::string_view::npos) return false;
    const std::optional<std::size_t> width = whole_number(value.substr(0, x));
    const std::optional<std::size_t> height = whole_number(value.substr(x + 1));
    auto fits = [](std::optional<std::size_t> side) {
        return side && *side >= 8 && *side <= static_cast<std::size_t>(largest_picture_side);
    };
    if (!fits(width) || !fits(height)) return false;
    job.plot.size = std::pair{static_cast<int>(*width), static_cast<int>(*height)};
    return true;
}

}  // namespace

std::span<const Subcommand> plot_subcommands() {
    static const Subcommand rows[] = {
        {"plot",
         "Series drawn with labelled axes: in the terminal (Braille dots; sixel with KORVANE_GRAPHICS=sixel), or "
         "as a PNG, SVG or PDF picture with -o.",
         "FILE...",
         1,
         64,
         1,
         {{"--bars", "", "draw bars instead of lines", nullptr, set_bars},
          {"--points", "", "draw a dot at each point instead of lines", nullptr, set_points},
          {"--title", "TEXT", "the plot's title", nullptr, set_title},
          {"--xlabel", "TEXT", "the x axis's name (default: from the data: time (s), frequency (Hz), a column's "
                               "heading, or index)",
           nullptr, set_x_label},
          {"--ylabel", "TEXT", "the y axis's name (default: the column's heading, with the unit korvane's own headings name)", nullptr, set_y_label},
          {"--logx", "", "a logarithmic x axis (points at or below 0 are left out)", nullptr, set_log_x},
          {"--logy", "", "a logarithmic y axis (points at or below 0 are left out)", nullptr, set_log_y},
          {"--db", "[amplitude]", "values in dB: 10 log10 of a power, 20 log10 with amplitude", nullptr,
           set_decibels},
          {"--xrange", "A:B", "the x axis from A to B (A below B)", nullptr, set_x_range},
          {"--yrange", "A:B", "the y axis from A to B (A below B)", nullptr, set_y_range},
          {"--size", "WxH", "the picture's size in pixels (default 1200x800, at most 8192 a side), or in the "
                            "terminal in cells (default: the window)",
           nullptr, set_size},
          flags::interval(), flags::rate(), flags::nyquist(), flags::column(), flags::channel(),
          flags::decimal_comma(), flags::from(), flags::count()},
         run_plot},
    };
    return rows;
}

}  // namespace cli
