// The file selection dialogue: a remembered directory and pattern, and a
// 5-column grid of at most 100 names and "Quit".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace commands {

// How a listing ended.
enum class ChoiceOutcome { chosen, quit, too_many };

struct FileChoice {
    std::string path;  // the chosen file's full path when chosen
    ChoiceOutcome outcome = ChoiceOutcome::chosen;
};

FileChoice select_file();

// Runs select_file until a file is chosen; after "Quit" or an overfull
// listing asks whether to abort. The path, or empty when the user answers 'Y'.
std::optional<std::string> choose_data_file();

// What the dialogue remembers from one call to the next for the whole run.
struct FileDialogState {
    std::string search_path;             // directory searched; empty is the current one
    std::string search_pattern = "*.*";  // wildcard pattern the names must fit
    std::int16_t file_menu_position = 0; // index chosen in the previous listing
};

extern FileDialogState file_dialog;

// The most names one listing holds.
constexpr std::int16_t max_file_entries = 100;

// Lists the files that fit a search text (a directory part and a pattern)
// into `names`: returns how many were stored, or limit + 1 when more than
// limit match (then exactly limit are stored).
std::int16_t scan_directory(const std::string& search_text, std::vector<std::string>& names,
                            std::int16_t limit);

// How a file name stands in the grid, measured in terminal cells: at most
// 15 cells (a wider name is cut to 14 cells and '~'), bytes that are not
// valid UTF-8 and control characters shown as '?'.
std::string grid_name(const std::string& name);

// Test seam: 1 makes the next listings fail to allocate their file names,
// 2 their menu entries ("Quit" among them); 0 allocates normally.
void file_dialog_fail_allocation(int which);

}  // namespace commands
