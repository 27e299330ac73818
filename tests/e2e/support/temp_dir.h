// Working directories for the end-to-end tests: the files korvane reads
// there, and what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace e2e {

// The six start-up values: phase threshold 0.0, both frequency halves,
// amplitude/phase, rolloff per decade, 6 digits, no mouse.
inline constexpr const char* standard_cnf = "0.0 1 2 10.0 6 0\n";

using testsupport::TempDir;

// Writes a file of that name (relative to the directory) with the text.
std::filesystem::path write_file(const TempDir& dir, const std::string& name, const std::string& text);
// Copies a file into the directory, under its own name or the one given.
std::filesystem::path copy_into(const TempDir& dir, const std::filesystem::path& source,
                                const std::string& name = {});
std::string read_file(const std::filesystem::path& path);

// A directory holding korvane.cnf with `cnf_text` and copies of the named
// files from the source tree (paths relative to its top, e.g.
// "examples/sine.dat").
TempDir make_work_dir(const std::string& cnf_text = standard_cnf,
                      const std::vector<std::string>& source_files = {});
// The example data files of those names, as make_work_dir takes them.
std::vector<std::string> examples(std::vector<std::string> names);

// A file of the source tree, by its path relative to the top.
std::filesystem::path source_path(const std::string& relative);

}  // namespace e2e
