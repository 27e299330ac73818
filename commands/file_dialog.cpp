#include "commands/file_dialog.h"

#include <new>
#include <optional>

#include "console/input.h"
#include "console/menu.h"
#include "console/prompts.h"
#include "console/typed_line.h"
#include "platform/exit_status.h"
#include "platform/directory.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace commands {

FileDialogState file_dialog;

namespace {

constexpr std::size_t grid_width = 15;  // a name's cells in its 16-column place

int failing_allocation = 0;  // the test seam: 1 the file names, 2 the menu entries

// Allocation failures here are fatal, each with its own message.
[[noreturn]] void allocation_fatal(const char* message) {
    platform::print("%s", message);
    platform::exit_program(platform::exit_aborted);
}

// The directory part of a search text, '/' included ("" for the current
// directory); the chosen name is appended to it.
std::string directory_part(const std::string& search_text) {
    std::size_t slash = search_text.rfind('/');
    return slash == std::string::npos ? std::string() : search_text.substr(0, slash + 1);
}

std::string build_search_text() {
    std::string text = platform::expand_home(file_dialog.search_path);
    if (!text.empty() && text.back() != '/') text += '/';
    return text + file_dialog.search_pattern;
}

void ask_for_path() {
    bool was_default = file_dialog.search_path.empty();
    platform::print("Current search path is %s\n",
                    was_default ? "Default directory"
                                : platform::printable_name(file_dialog.search_path).c_str());
    // A path too long for its store is asked again, never cut.
    std::optional<std::string> line;
    while (!line) {
        platform::print("Enter new path, or <CR> to keep current path\n");
        line = console::read_path_line(platform::max_directory_bytes, "path");
    }
    // An empty line keeps the path, the default one included.
    if (!line->empty()) file_dialog.search_path = *line;
}

void ask_for_pattern() {
    std::optional<std::string> line;
    while (!line) {
        platform::print("Enter file format for search, or <CR> to keep default %s\n",
                        platform::printable_name(file_dialog.search_pattern).c_str());
        line = console::read_bounded_line(platform::max_name_bytes, "pattern");
    }
    if (!line->empty()) file_dialog.search_pattern = *line;
}

void too_many_files() {
    platform::print("Too many files for array size\n");
    platform::print("Maximum number of file entries supported=%d\n", max_file_entries);
    platform::print("Try using a more restrictive file format for the search\n");
    platform::print("Press any key to return to menu\n");
    console::wait_key();
}

}  // namespace

std::string grid_name(const std::string& name) {
    const std::vector<platform::ShownChar> chars = platform::shown_chars(name);
    std::size_t width = 0;
    for (const platform::ShownChar& c : chars) width += static_cast<std::size_t>(c.cells);
    const std::size_t room = width > grid_width ? grid_width - 1 : grid_width;
    std::string shown;
    std::size_t used = 0;
    // Marks (0 cells) after the last character kept stay with it.
    for (const platform::ShownChar& c : chars) {
        if (used + static_cast<std::size_t>(c.cells) > room) break;
        used += static_cast<std::size_t>(c.cells);
        shown += platform::utf8_encode(c.character);
    }
    if (width > grid_width) {
        // A wide character that would straddle the cut leaves one cell.
        shown.append(room - used, ' ');
        shown += '~';
    }
    return shown;
}

void file_dialog_fail_allocation(int which) { failing_allocation = which; }

std::int16_t scan_directory(const std::string& search_text, std::vector<std::string>& names,
                            std::int16_t limit) {
    const std::string directory = directory_part(search_text);
    const std::string pattern = search_text.substr(directory.size());
    // One name more than the limit tells that there are too many.
    std::size_t wanted = limit < 0 ? 0 : static_cast<std::size_t>(limit) + 1;
    try {
        if (failing_allocation == 1) throw std::bad_alloc();
        names = platform::list_files(directory, pattern, wanted);
    } catch (const std::bad_alloc&) {
        allocation_fatal("Error allocating file names buffer space.  Program aborting.\n");
    }
    if (names.size() > static_cast<std::size_t>(limit < 0 ? 0 : limit)) {
        names.resize(static_cast<std::size_t>(limit));
        return static_cast<std::int16_t>(limit + 1);
    }
    return static_cast<std::int16_t>(names.size());
}

FileChoice select_file() {
    FileChoice choice;
    platform::clear_screen();
    ask_for_path();
    ask_for_pattern();
    std::string search_text = build_search_text();
    std::vector<std::string> names;
    std::int16_t count = scan_directory(search_text, names, max_file_entries);
    if (count > max_file_entries) {
        too_many_files();
        choice.outcome = ChoiceOutcome::too_many;
        return choice;
    }
    std::vector<std::string> items;
    try {
        if (failing_allocation == 2) throw std::bad_alloc();
        items.reserve(names.size() + 1);
        for (const std::string& name : names) items.push_back(grid_name(name));
        items.emplace_back("Quit");
    } catch (const std::bad_alloc&) {
        allocation_fatal("Error allocating menu buffer memory.  Program aborting.\n");
    }

    platform::clear_screen();
    platform::print("Number of matching files: %d\n", count);
    console::menu_set_selection(file_dialog.file_menu_position);
    // Five columns of names 16 cells apart, from row 2; "Quit" after them.
    std::int16_t index = console::menu_select({2, 0, 16, 5, 1, console::Prefix::none}, items);
    file_dialog.file_menu_position = index;
    platform::clear_screen();
    if (index < 0 || index >= count) {
        choice.outcome = ChoiceOutcome::quit;
    } else {
        // The grid may show a name cut short; the path carries it whole.
        choice.path = directory_part(search_text) + names[static_cast<std::size_t>(index)];
    }
    return choice;
}

std::optional<std::string> choose_data_file() {
    for (;;) {
        FileChoice choice = select_file();
        if (choice.outcome == ChoiceOutcome::chosen) return choice.path;
        platform::print("Do you want to abort this function and return to the main menu (y/N)?\n");
        if (console::ask_choice('N', 'Y') == 'Y') return std::nullopt;
    }
}

}  // namespace commands
