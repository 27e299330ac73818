// korvane's data file made from a file in another format: columns of
// numbers in text (see column_text.h) or a sound file (see sound_file.h),
// told apart by their first bytes.
#pragma once

#include <string>

#include "datafile/import_options.h"

namespace datafile {

// The points of the file at `path` (a regular file only, never waited on).
Imported import_file(const std::string& path, const ImportOptions& options);
// The same from an open descriptor, which stays the caller's. A sound file
// must be seekable there: a pipe carries text only.
Imported import_descriptor(int fd, const ImportOptions& options);

// The data file the points make, as the menus write it.
std::string imported_data_file(const Imported& imported);

}  // namespace datafile
