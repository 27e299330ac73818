// The forward and inverse transform commands and the correlation.
#pragma once

#include "commands/save_step.h"
#include "settings/settings.h"
#include "transform/jobs.h"
#include "transform/pipeline.h"

namespace commands {

// The form a command's transforms take under the options as they stand,
// with its own coordinates.
transform::ResultForm current_form(settings::CoordSystem coords);
inline transform::ResultForm current_form() { return current_form(settings::options.coord_system); }

// A run whose result would hold no points is refused with a message and a
// key before anything is saved. True when refused.
bool refuse_empty_result(std::size_t count, transform::Direction direction);

// The two data files differ in size: a message and a key.
void refuse_different_sizes();

// The clear screen and "Processing..." shown while a transform runs.
void show_processing();

// The kernel's message for each transform of a job that found no memory
// for its tables; the command carries on with the data as it was.
void report_kernel_failures(const transform::JobResult& result);

SavedFiles transform_command(transform::Direction direction);
// The transform command on data of the given coordinates: with power, an
// inverse transform is a correlation, one file and the peak table offered.
SavedFiles transform_command(transform::Direction direction, settings::CoordSystem coords);
SavedFiles correlation_command();

}  // namespace commands
