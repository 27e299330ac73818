#include "output/display.h"

#include <cmath>
#include <string>

#include "console/input.h"
#include "datafile/data_file.h"
#include "datafile/file_dialog.h"
#include "output/hpgl.h"
#include "output/screen_charts.h"
#include "platform/terminal.h"

namespace output {
namespace {

// "Quit" and an overfull list bring the dialogue straight back: the only
// way on is to choose a file.
std::string choose_file() {
    datafile::FileChoice choice = datafile::select_file();
    while (choice.status != 0) choice = datafile::select_file();
    return choice.path;
}

// A header that carries no range (minimum equal to maximum, or not a
// number at all) is replaced by the range of the loaded values.
void settle_range(const datafile::LoadedData& data, double& minimum, double& maximum) {
    minimum = data.header_min;
    maximum = data.header_max;
    if (minimum == maximum || std::isnan(minimum) || std::isnan(maximum))
        datafile::find_min_max(data.values, data.n, minimum, maximum);
}

void draw(std::int16_t display_type, const datafile::LoadedData& data, double minimum,
          double maximum) {
    switch (display_type) {
        case 1: hpgl_bar_chart(data.values, data.n, minimum, maximum); break;
        case 2: hpgl_line_graph(data.values, data.n, minimum, maximum); break;
        case 3: screen_bar_chart(data.values, data.n, minimum, maximum); break;
        case 4: screen_line_chart(data.values, data.n, minimum, maximum); break;
        default: break;
    }
}

}  // namespace

void display_data_file(std::int16_t display_type) {
    platform::clear_screen();
    const std::string path = choose_file();
    const std::optional<datafile::LoadedData> data = datafile::load_data_file(path);
    if (!data) return;  // refused with its own message and key

    double minimum = 0.0;
    double maximum = 0.0;
    settle_range(*data, minimum, maximum);
    if (minimum == maximum) {
        platform::print("All datapoints have the same value (%lf).  Routine aborting.\n", minimum);
        platform::print("press any key to continue\n");
        console::wait_key();
        return;
    }
    draw(display_type, *data, minimum, maximum);
}

}  // namespace output
