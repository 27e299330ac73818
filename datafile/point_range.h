// The points an import takes: --from and --count within the point limit,
// the same for text and sound files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "datafile/import_options.h"

namespace datafile {

// The most points an import keeps: the count asked for, else the limit.
std::size_t points_to_keep(const ImportOptions& options);

// A count asked for above the limit, refused before anything is read;
// empty when the count is fine.
std::string count_refusal(const ImportOptions& options);

// Why `total` points (the file's, all of them) cannot be taken as asked,
// or empty; a count that runs past the end is taken short with a notice.
// With `more`, the read stopped at `total`, one past what it could take:
// the file holds more than total - 1.
std::string range_refusal(std::size_t total, const ImportOptions& options,
                          std::vector<std::string>& notices, bool more = false);

}  // namespace datafile
