#include "transform/command_steps.h"

#include <new>

#include "console/input.h"
#include "console/prompts.h"
#include "datafile/file_dialog.h"
#include "platform/terminal.h"
#include "transform/pipeline.h"

namespace transform {

std::optional<std::string> choose_data_file() {
    for (;;) {
        datafile::FileChoice choice = datafile::select_file();
        if (choice.status == 0) return choice.path;
        platform::print("Do you want to abort this function and return to the main menu (y/N)?\n");
        if (console::ask_choice('N', 'Y') == 'Y') return std::nullopt;
    }
}

datafile::ComponentArray zero_component(std::int16_t count) {
    try {
        return datafile::ComponentArray(static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
        platform::print("Error allocating memory.  Program aborting.\n");
        platform::exit_program(255);
    }
}

double read_positive_number() {
    for (;;) {
        const std::string line = console::read_line();
        if (const auto value = console::parse_positive_number(line)) return *value;
        console::invalid_entry();
    }
}

ResultForm current_form() {
    const settings::Options& options = settings::options;
    return {options.freq_layout, options.coord_system, options.min_phase_amplitude};
}

bool refuse_empty_result(std::int16_t count, std::int16_t direction) {
    if (result_count(count, direction, settings::options.freq_layout) > 0) return false;
    platform::print("A one-point data set leaves no points when only positive frequencies are kept.\n");
    platform::print("Press any key...\n");
    console::wait_key();
    return true;
}

}  // namespace transform
