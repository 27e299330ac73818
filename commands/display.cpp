#include "commands/display.h"

#include <cerrno>
#include <optional>
#include <string>

#include "commands/data_files.h"
#include "commands/file_dialog.h"
#include "console/input.h"
#include "console/typed_line.h"
#include "output/hpgl.h"
#include "platform/directory.h"
#include "platform/graphics.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "settings/settings.h"

namespace commands {
namespace {

// "Quit" and an overfull list bring the dialogue straight back: the only
// way on is to choose a file.
std::string choose_file() {
    FileChoice choice = select_file();
    while (choice.outcome != ChoiceOutcome::chosen) choice = select_file();
    return choice.path;
}

void draw(DisplayType display_type, const datafile::LoadedData& data, double minimum, double maximum) {
    switch (display_type) {
        case DisplayType::hpgl_bars: hpgl_bar_chart(data.values, data.n, minimum, maximum); break;
        case DisplayType::hpgl_line: hpgl_line_graph(data.values, data.n, minimum, maximum); break;
        case DisplayType::screen_bars:
            screen_chart(output::ChartStyle::bars, data.values, data.n, minimum, maximum);
            break;
        case DisplayType::screen_line:
            screen_chart(output::ChartStyle::line, data.values, data.n, minimum, maximum);
            break;
        default: break;
    }
}

// Asks for the name and writes the plot in one piece, so that a failed
// write (a full disk) is reported instead of leaving a cut-off plot. A name
// too long for a path is not cut: the plot is not written, as for a name
// that cannot be opened.
void write_plot(const std::string& plot) {
    platform::print("Enter filename for HPGL file\n");
    // From the keyboard even with the mouse in use: a click cannot name a file.
    const std::optional<std::string> name =
        console::read_path_line(platform::max_path_bytes, "name", console::InputFrom::keyboard_only);
    const std::string path = name ? platform::expand_home(*name) : std::string();
    const platform::SafeWriteResult result =
        path.empty() ? platform::SafeWriteResult{false, true, ENOENT}
                     : platform::replace_file(path, plot);
    if (result.ok) return;
    const std::string reason = platform::file_error_text(result.error);
    if (result.open_failed) {
        if (!path.empty())
            platform::print("%s: %s\n", platform::printable_name(path).c_str(), reason.c_str());
        platform::print("Error opening output file.  Press any key to exit routine.\n");
    } else {
        platform::print("Error writing output file (%s).  Press any key to exit routine.\n",
                        reason.c_str());
    }
    console::wait_key(console::InputFrom::keyboard_only);
}

}  // namespace

void hpgl_bar_chart(std::span<const double> values, std::size_t n, double minimum, double maximum) {
    write_plot(output::hpgl_bar_chart_commands(values, n, minimum, maximum));
}

void hpgl_line_graph(std::span<const double> values, std::size_t n, double minimum, double maximum) {
    write_plot(output::hpgl_line_graph_commands(values, n, minimum, maximum));
}

void screen_chart(output::ChartStyle style, std::span<const double> values, std::size_t n,
                  double minimum, double maximum) {
    if (settings::graphics.graphics_mode == 0) {
        platform::clear_screen();
        platform::print("This program does not support screen graphics on this computer.\n");
        platform::print("Press any key to retrun to previous menu\n");
        console::wait_key();
        return;
    }
    platform::set_video_mode(settings::graphics.graphics_mode);
    platform::clear_graphics(0);
    const output::ChartFrame frame{n, minimum, maximum, settings::graphics.plot_bottom_row,
                                   settings::graphics.plot_top_row};
    output::draw_chart(style, values, frame, [](std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
        platform::move_to(x0, y0);
        platform::line_to(x1, y1);
    });
    // The prompt in the top left corner over the chart, a key, and back to
    // the text screen.
    platform::set_text_window(1, 1, 1, 80);
    platform::set_text_position(1, 1);
    platform::print("Press any key to exit graphics mode");
    console::wait_key();
    platform::set_video_mode(-1);
    platform::clear_screen();
}

void display_data_file(DisplayType display_type) {
    platform::clear_screen();
    const std::string path = choose_file();
    const std::optional<datafile::LoadedData> data = load_data_file(path);
    if (!data) return;  // refused with its own message and key

    double minimum = 0.0;
    double maximum = 0.0;
    datafile::chart_range(*data, minimum, maximum);
    if (minimum == maximum) {
        platform::print("All datapoints have the same value (%lf).  Routine aborting.\n", minimum);
        platform::print("press any key to continue\n");
        console::wait_key();
        return;
    }
    draw(display_type, *data, minimum, maximum);
}

}  // namespace commands
