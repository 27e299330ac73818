// "Print data file to printer": a listing with a time or frequency axis.
#pragma once

#include "commands/save_step.h"
#include "settings/settings.h"

namespace commands {

// Where the listing went, once it reached the printer.
SavedFiles print_data_file(const settings::Options& options);

}  // namespace commands
