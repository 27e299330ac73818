#include "commands/display.h"

#include <optional>
#include <string>

#include "commands/data_file_dialogues.h"
#include "commands/file_dialog.h"
#include "commands/save_step.h"
#include "console/input.h"
#include "output/hpgl.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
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

std::optional<std::string> draw(DisplayType display_type, const datafile::LoadedData& data, double minimum,
                                double maximum) {
    switch (display_type) {
        case DisplayType::hpgl_bars: return hpgl_bar_chart(data.values, data.n, minimum, maximum);
        case DisplayType::hpgl_line: return hpgl_line_graph(data.values, data.n, minimum, maximum);
        case DisplayType::screen_bars:
            screen_chart(output::ChartStyle::bars, data.values, data.n, minimum, maximum);
            break;
        case DisplayType::screen_line:
            screen_chart(output::ChartStyle::line, data.values, data.n, minimum, maximum);
            break;
        default: break;
    }
    return std::nullopt;
}

// The plot is written in one piece, so that a failed write (a full disk)
// is reported instead of leaving a cut-off plot. The name is asked once; an
// empty one or one too long for a path (never cut) is not written, as a
// name that cannot be opened. From the keyboard even with the mouse in
// use: a click cannot name a file.
SaveTexts hpgl_texts() {
    SaveTexts texts;
    texts.prompt = "Enter filename for HPGL file\n";
    texts.from = console::InputFrom::keyboard_only;
    texts.name_in_reason = true;
    texts.open_failed = "Error opening output file.  Press any key to exit routine.\n";
    texts.write_failed = "Error writing output file.  Press any key to exit routine.\n";
    return texts;
}

}  // namespace

std::optional<std::string> hpgl_bar_chart(std::span<const double> values, std::size_t n, double minimum,
                                          double maximum) {
    return save_under_typed_name(hpgl_texts(),
                                 [&] { return output::hpgl_bar_chart_commands(values, n, minimum, maximum); });
}

std::optional<std::string> hpgl_line_graph(std::span<const double> values, std::size_t n, double minimum,
                                           double maximum) {
    return save_under_typed_name(hpgl_texts(),
                                 [&] { return output::hpgl_line_graph_commands(values, n, minimum, maximum); });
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

SavedFiles display_data_file(DisplayType display_type) {
    platform::clear_screen();
    const std::string path = choose_file();
    const std::optional<datafile::LoadedData> data = data_or_abort(load_data_file(path));
    if (!data) return {};  // refused with its own message and key

    double minimum = 0.0;
    double maximum = 0.0;
    datafile::chart_range(*data, minimum, maximum);
    if (minimum == maximum) {
        platform::print("All datapoints have the same value (%lf).  Routine aborting.\n", minimum);
        platform::print("press any key to continue\n");
        console::wait_key();
        return {};
    }
    const std::optional<std::string> saved = draw(display_type, *data, minimum, maximum);
    if (!saved) return {};
    return {*saved};
}

}  // namespace commands
