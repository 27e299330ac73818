// The forward and inverse transform commands and the correlation.
#pragma once

#include "commands/save_step.h"
#include "settings/settings.h"
#include "transform/jobs.h"
#include "transform/pipeline.h"

namespace commands {

// Every command takes the options the menus hold (the initialization
// file's, as the options dialogue changed them) as a value.

// The form a command's transforms take under the options, with its own
// coordinates.
transform::ResultForm form_with(const settings::Options& options, settings::CoordSystem coords);

// The clear screen and "Processing..." shown while a transform runs.
void show_processing();

// The kernel's message for each transform of a job that found no memory
// for its tables; the command carries on with the data as it was.
void report_kernel_failures(const transform::JobResult& result);

// The transform command in the options' coordinates.
SavedFiles transform_command(const settings::Options& options, transform::Direction direction);
// The transform command on data of the given coordinates: with power, an
// inverse transform is a correlation, one file and the peak table offered.
SavedFiles transform_command(const settings::Options& options, transform::Direction direction,
                             settings::CoordSystem coords);
SavedFiles correlation_command(const settings::Options& options);

}  // namespace commands
