// korvane under the harness: sessions and scripts started in a work
// directory, and the menu grid as it appears on the screen.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"
#include "support/script_runner.h"
#include "support/temp_dir.h"

namespace e2e {

// korvane in `dir` (which normally holds korvane.cnf), mouse forced off so
// that no mouse check runs unless a test asks for one.
SessionOptions korvane_session(const TempDir& dir, EnvAdditions env = {});
// The same with the mouse as korvane.cnf asks.
SessionOptions in_dir(const TempDir& dir, EnvAdditions env = {});
ScriptOptions korvane_script(const TempDir& dir, std::string input, EnvAdditions env = {});
// korvane in `dir` with `arguments` after the program's name (a command
// line such as {"forward", "sine.dat"}) and `input` on standard input.
ScriptResult run_command(const TempDir& dir, const std::vector<std::string>& arguments,
                         std::string input = {}, EnvAdditions env = {});

// The environment of a full or failing file system under `full` (see
// shim/fail_write.cpp): `calls` says which calls fail, `limit` how many
// bytes each file takes first.
EnvAdditions full_file_system(const std::filesystem::path& full, const std::string& calls, long long limit);

// A command line that must be refused: one line on standard error, the
// exit status, and no file written, removed or changed.
struct RefusedCommand {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string err;  // the whole of standard error
};
void PrintTo(const RefusedCommand& c, std::ostream* os);
// Runs the command in `dir` and checks all of that.
void expect_refused(const TempDir& dir, const RefusedCommand& c);
// The name of a parameterised case: its `name` field.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A work directory with its running program, torn down in reverse order.
struct KorvaneRun {
    explicit KorvaneRun(const std::string& cnf_text = standard_cnf, EnvAdditions env = {});
    TempDir dir;
    PtySession session;
};

// Keys for the file dialogue: the current directory kept, a pattern naming
// one file, Left to reach it whatever was highlighted before, Enter.
std::string pick(const std::string& name);
// A pattern matching nothing leaves only "Quit", which Enter chooses.
std::string quit_dialogue();
// From the main menu, the forward transform of one file with "Quit" for
// the second component: the keys up to the first save prompt.
std::string forward_transform_of(const std::string& name);

// The file dialogue from its first prompt: the current directory kept,
// `pattern` searched, up to a count line of `count` files.
[[nodiscard]] testing::AssertionResult list_files(PtySession& session, const std::string& pattern,
                                                  int count);

// From the main menu to the forward transform's path prompt, shown on the
// prompt's row.
[[nodiscard]] testing::AssertionResult open_forward_path_prompt(PtySession& session);

// From the main menu to the forward transform's file list: the default
// directory, `pattern`, and a count line of `count` files.
[[nodiscard]] testing::AssertionResult open_forward_file_list(PtySession& session,
                                                              const std::string& pattern, int count);

// From the display menu, its `item` on sine.dat, the directory's only data
// file: the default directory, "*.dat", the file chosen.
[[nodiscard]] testing::AssertionResult open_display_item(PtySession& session, const char* item);
// The same from the main menu.
[[nodiscard]] testing::AssertionResult open_display_item_from_main_menu(PtySession& session,
                                                                       const char* item);

// From the main menu, the display menu's printer listing of sine.dat, the
// directory's only data file, as a time-domain file sampled every second:
// the keys up to the listing's start.
[[nodiscard]] testing::AssertionResult print_sine_listing(PtySession& session);

// Every name in a directory, hidden ones (a temporary file) included.
std::set<std::string> names_in(const std::filesystem::path& directory);

// The initialization file the program looks for first: beside it, its file
// name cut after the first '.' and "CNF" appended (".CNF" for a name
// without a '.').
std::string derived_init_file_name(const std::string& program_path);

// Where a menu's items stand: item i at row top_row + row_step * (i div
// columns), column left_column + column_width * (i mod columns).
struct MenuLayout {
    int top_row = 3;
    int left_column = 20;
    int column_width = 0;
    int columns = 1;
    int row_step = 2;
    int count = 1;
};

inline constexpr MenuLayout main_menu_layout{3, 20, 0, 1, 2, 10};
inline constexpr MenuLayout display_menu_layout{4, 20, 0, 1, 2, 6};
inline constexpr MenuLayout filter_menu_layout{4, 20, 0, 1, 2, 3};

std::vector<ScreenSpot> item_spots(const MenuLayout& layout);
// The highlighted item: -1 when none is, -2 when several are.
int highlighted_item(const PtySession& session, const MenuLayout& layout);
// Lets the program take in what it was sent, then checks the highlight.
[[nodiscard]] testing::AssertionResult wait_for_highlight(PtySession& session,
                                                          const MenuLayout& layout, int index);
// A menu title stands at line 1, column 20 of the console (row 0, column
// 19 on the screen).
[[nodiscard]] testing::AssertionResult wait_for_title(PtySession& session, std::string_view title);

}  // namespace e2e
