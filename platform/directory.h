// The directory search under the file dialogue: the regular files of one
// directory whose names fit a wildcard pattern, in the file system's order.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text stores for typed paths and names, sized for the platform: the
// longest path the system opens (PATH_MAX counts the NUL) and the longest
// name in a directory.
constexpr std::size_t max_path_bytes = PATH_MAX - 1;
constexpr std::size_t max_name_bytes = NAME_MAX;
// A directory to search leaves room for a '/' and any name in it, so the
// path of every file listed can be opened.
constexpr std::size_t max_directory_bytes = max_path_bytes - max_name_bytes - 1;

// Case-insensitive wildcard match over characters (whole UTF-8 sequences;
// a byte that is not part of one counts as a character of its own): '*' any
// run of characters, '?' one character, any other character itself. A
// pattern ending in ".*" also fits names without a dot, so "*.*" fits every
// name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// "~" or a leading "~/" stands for $HOME wherever a path is typed; any
// other text is returned as it is.
std::string expand_home(const std::string& directory);

// The names (no directory part) of the regular files in `directory`, symbolic
// links to regular files included, that fit `pattern`, in readdir order and
// at most `max_names` of them. Hidden names (a leading '.') are never listed.
// An empty directory text means the current directory; a directory that
// cannot be read gives no names.
std::vector<std::string> list_files(const std::string& directory, std::string_view pattern,
                                    std::size_t max_names);

}  // namespace platform
