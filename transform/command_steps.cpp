/*
 * Small steps around a transform run. Two of them read the global options at the moment of the
 * call, so a command that overrides the layout or coordinates must do so first.
 */
#include "transform/command_steps.h"

#include <new>

#include "console/input.h"
#include "platform/terminal.h"
#include "transform/pipeline.h"

namespace transform {

datafile::ComponentArray zero_component(std::int16_t count) {
    try {
        return datafile::ComponentArray(static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
        platform::print("Error allocating memory.  Program aborting.\n");
        // Nothing is returned after this call, so exit_program must not come back.
        platform::exit_program(255);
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
