// What the import tests ask of an import's notices.
#pragma once

#include <algorithm>
#include <string>

#include "datafile/import_options.h"

namespace testsupport {

// Whether one of the notices is exactly that line.
inline bool has_notice(const datafile::Imported& imported, const std::string& notice) {
    return std::find(imported.notices.begin(), imported.notices.end(), notice) != imported.notices.end();
}

}  // namespace testsupport
