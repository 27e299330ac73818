// The file selection dialogue: a remembered directory and pattern, and a
// 5-column grid of at most 100 names and "Quit".
#pragma once

#include <cstdint>
#include <string>

namespace datafile {

struct FileChoice {
    std::string path;         // the chosen file's full path when status is 0
    std::int16_t status = 0;  // 0 chosen, 1 "Quit", -1 more than 100 files
};

FileChoice select_file();

}  // namespace datafile
