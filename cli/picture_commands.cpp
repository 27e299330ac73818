// hpgl and chart: a data file drawn as an HPGL plot or as the screen chart.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/number_text.h"
#include "output/hpgl.h"
#include "output/screen_charts.h"
#include "platform/adapter.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "shell/options.h"

namespace cli {
namespace {

// The value range of a chart; empty after the message when every value is
// the same.
std::optional<std::pair<double, double>> chart_range(const Job& job, const datafile::LoadedData& data) {
    double minimum = 0.0;
    double maximum = 0.0;
    datafile::chart_range(data, minimum, maximum);
    if (minimum == maximum) {
        std::string text;
        datafile::append_formatted(text, "All datapoints have the same value (%lf).", minimum);
        report(job, text);
        return std::nullopt;
    }
    return std::pair{minimum, maximum};
}

// The adapter KORVANE_ADAPTER names; a VGA where it names none (unset,
// empty, or a value that is no adapter, which a notice names), since the
// chart goes to a stream, not to this terminal.
settings::GraphicsSettings chart_graphics(const Job& job) {
    const platform::AdapterSetting setting = platform::adapter_setting();
    if (!setting.unknown.empty()) {
        report(job, "notice: KORVANE_ADAPTER '" + platform::printable_name(setting.unknown) +
                        "' names no adapter (" + platform::adapter_names() + "): vga assumed");
    }
    return shell::graphics_of(setting.code.value_or(platform::adapter::vga));
}

// The Braille chart fills the terminal that shows standard output, one row
// short so that the shell's prompt after it does not scroll it away; 80 x
// 24 cells on anything else.
platform::TerminalSize chart_cells() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 1)
        return platform::bounded_window(size.ws_col, size.ws_row - 1);
    return {80, 24};
}

bool needs_style(const Job& job) {
    if (job.chart.style) return false;
    report(job, "needs --bars or --line");
    return true;
}

// The picture format a file name's extension names ("SVG" for "c.svg"),
// or empty for a name without one, or with one of no picture format.
std::string named_format(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == name.size()) return {};
    std::string extension;
    for (char c : name.substr(dot + 1)) extension += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    struct Named {
        const char* extension;
        const char* format;
    };
    static constexpr Named formats[] = {
        {"png", "PNG"},   {"svg", "SVG"},   {"pdf", "PDF"},   {"jpg", "JPEG"},   {"jpeg", "JPEG"}, {"gif", "GIF"},
        {"bmp", "BMP"},   {"tif", "TIFF"},  {"tiff", "TIFF"}, {"webp", "WebP"},  {"eps", "EPS"},   {"ps", "PostScript"},
        {"plt", "HPGL"},  {"hpgl", "HPGL"}, {"hpg", "HPGL"},  {"hgl", "HPGL"},   {"six", "sixel"}, {"sixel", "sixel"},
    };
    for (const Named& named : formats) {
        if (extension == named.extension) return named.format;
    }
    return {};
}

// A picture written under a name that names another format would be taken
// for that format by whatever opens it: refused before anything is read.
bool wrong_extension(const Job& job, const std::string& name, const char* written, const char* flag) {
    const std::string format = named_format(name);
    if (format.empty() || format == written) return false;
    report(job, std::string(flag) + " writes " + written + ", but '" + shown_output(name) + "' has the extension of " +
                    format);
    return true;
}

int run_hpgl(const Job& job) {
    if (needs_style(job)) return misused;
    if (wrong_extension(job, output_name(job, 0), "HPGL", "hpgl")) return misused;
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    const datafile::LoadedData& loaded = input->data;
    const std::optional<std::pair<double, double>> range = chart_range(job, loaded);
    if (!range) return failed;
    // Streamed: a plot takes about 40 bytes a point.
    const bool bars = *job.chart.style == output::ChartStyle::bars;
    const platform::ContentProducer plot = [&](const platform::ContentSink& sink) {
        return bars ? output::put_hpgl_bar_chart(loaded.values, loaded.n, range->first, range->second, sink)
                    : output::put_hpgl_line_graph(loaded.values, loaded.n, range->first, range->second, sink);
    };
    return write_output(job, output_name(job, 0), plot, "output file") ? succeeded : failed;
}

int run_chart(const Job& job) {
    if (needs_style(job)) return misused;
    if (wrong_extension(job, job.chart.png, "PNG", "--png")) return misused;
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    const datafile::LoadedData& loaded = input->data;
    const settings::GraphicsSettings graphics = chart_graphics(job);
    if (graphics.graphics_mode == 0) {
        report(job, "This program does not support screen graphics on this computer.");
        return failed;
    }
    const std::optional<std::pair<double, double>> range = chart_range(job, loaded);
    if (!range) return failed;
    platform::Canvas canvas = platform::make_mode_canvas(graphics.graphics_mode);
    const output::ChartFrame frame{loaded.n, range->first, range->second, graphics.plot_bottom_row,
                                   graphics.plot_top_row};
    output::draw_chart(*job.chart.style, loaded.values, frame, output::canvas_sink(canvas));
    if (!job.chart.png.empty()) {
        const std::string image = platform::png_image(canvas);
        if (image.empty()) {
            report(job, "cannot encode the chart as PNG");
            return failed;
        }
        if (!write_output(job, job.chart.png, image, "chart snapshot")) return failed;
    }
    const std::string shown = platform::sixel_wanted()
                                  ? platform::sixel_image(canvas) + "\n"
                                  : output::braille_lines(platform::braille_cells(canvas, chart_cells()));
    return write_output(job, "-", shown, "output file") ? succeeded : failed;
}

// Refused when the other style was given before: neither may silently win.
bool set_style(Job& job, output::ChartStyle style) {
    if (job.chart.style && *job.chart.style != style) {
        job.chart.style_clash = true;
        return true;
    }
    job.chart.style = style;
    return true;
}

bool set_bars(std::string_view, Job& job) { return set_style(job, output::ChartStyle::bars); }
bool set_line(std::string_view, Job& job) { return set_style(job, output::ChartStyle::line); }

bool set_png(std::string_view value, Job& job) {
    job.chart.png = value;
    return !value.empty();
}

constexpr Flag bars_flag{"--bars", "", "draw a bar chart", nullptr, set_bars};
constexpr Flag line_flag{"--line", "", "draw a line graph", nullptr, set_line};

}  // namespace

std::span<const Subcommand> picture_subcommands() {
    static const Subcommand rows[] = {
        {"hpgl", "An HPGL plot file: a bar chart or a line graph.", "FILE", 1, 1, 1,
         flags::with_input({bars_flag, line_flag}), run_hpgl},
        {"chart", "The screen chart, on standard output (see KORVANE_GRAPHICS).", "FILE", 1, 1, 0,
         flags::with_input(
             {bars_flag, line_flag,
              {"--png", "FILE", "also write the chart as a black-and-white PNG file", nullptr, set_png}}),
         run_chart},
    };
    return rows;
}

}  // namespace cli
