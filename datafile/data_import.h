// korvane's data file made from a file in another format: columns of
// numbers in text (see column_text.h) or a sound file (see sound_file.h),
// told apart by their first bytes.
#pragma once

#include <string>

#include "datafile/import_options.h"

namespace datafile {

// The points of the file at `path` (a regular file only, never waited on).
Imported import_file(const std::string& path, const ImportOptions& options);
// The same from an open descriptor, which stays the caller's. A sound on a
// pipe is first copied into an unnamed temporary file (at most what 2^24
// frames need), since libsndfile reads files.
Imported import_descriptor(int fd, const ImportOptions& options);
struct TextStream;
// The same from a stream none of whose bytes have been taken yet.
Imported import_stream(TextStream& stream, const ImportOptions& options);

}  // namespace datafile
