// The import options a fuzz input's first byte chooses; the column-text
// fuzz target and the tests that replay its corpus choose them alike.
#pragma once

#include "datafile/import_options.h"

namespace testsupport {

inline datafile::ImportOptions fuzzed_import_options(unsigned char choice) {
    datafile::ImportOptions options;
    options.decimal_comma = (choice & 1) != 0;
    options.check_spacing = (choice & 2) != 0;
    if ((choice & 4) != 0) options.column = (choice & 8) != 0 ? "2" : "time";
    if ((choice & 16) != 0) options.channel = 2;
    if ((choice & 32) != 0) options.from = 1;
    if ((choice & 64) != 0) options.count = 3;
    options.point_limit = 64;
    return options;
}

}  // namespace testsupport
