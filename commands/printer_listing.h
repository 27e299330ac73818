// "Print data file to printer": a listing with a time or frequency axis.
#pragma once

namespace commands {

void print_data_file();

}  // namespace commands
