#include "output/printer_listing.h"

namespace output {

void print_data_file() {}

}  // namespace output
