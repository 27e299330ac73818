// "Print data file to printer": a listing with a time or frequency axis.
#pragma once

namespace output {

void print_data_file();

}  // namespace output
