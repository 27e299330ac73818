/*
 * Builds the options, key strings and screen walks that the end-to-end tests share. The option
 * builders tie a run to a TempDir, and the command and session helpers build on them. The dialogue
 * helpers alternate a wait for a prompt with a key press, so a key goes out only once the program
 * has shown what it answers, and the first wait that fails is returned to the test. They nest, the
 * longer walks ending in the shorter ones. The menu helpers turn a MenuLayout into screen spots
 * and look there for reverse video.
 */
#include "support/korvane.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>

namespace e2e {

namespace {

EnvAdditions with_mouse_off(EnvAdditions env) {
    // Goes in at the front, so that a KORVANE_MOUSE given by the caller stands after this one in
    // the list.
    env.insert(env.begin(), {"KORVANE_MOUSE", "off"});
    return env;
}

// Every regular file of a directory with its contents.
std::map<std::string, std::string> contents_in(const std::filesystem::path& directory) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        // Directories and FIFOs are skipped, as reading a FIFO could block; names_in still sees
        // them by name.
        if (entry.is_regular_file()) contents[entry.path().filename().string()] = read_file(entry.path());
    }
    return contents;
}

}  // namespace

void PrintTo(const RefusedCommand& c, std::ostream* os) { *os << c.name; }

void expect_refused(const TempDir& dir, const RefusedCommand& c) {
    // Both snapshots must be taken before the command runs, since they are what the directory is
    // compared with afterwards.
    const std::set<std::string> names = names_in(dir.path);
    const std::map<std::string, std::string> contents = contents_in(dir.path);
    const ScriptResult r = run_command(dir, c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir.path), names);
    // Compared inside EXPECT_TRUE so that a failure prints this short message and not the contents
    // of the files.
    EXPECT_TRUE(contents_in(dir.path) == contents) << "a file of the directory changed";
}

// A sanitizer runtime wants to be the first library loaded; told not to
// check, it works behind the shim.
EnvAdditions full_file_system(const std::filesystem::path& full, const std::string& calls, long long limit) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and joined with a colon: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0". Unset and empty both give no leading colon.
    std::string asan_options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    return {{"LD_PRELOAD", KORVANE_FAIL_WRITE_SHIM},
            {"FAIL_WRITE_DIR", full.string()},
            {"FAIL_WRITE_CALLS", calls},
            {"FAIL_WRITE_LIMIT", std::to_string(limit)},
            {"ASAN_OPTIONS", asan_options + "verify_asan_link_order=0"}};
}

SessionOptions korvane_session(const TempDir& dir, EnvAdditions env) {
    return in_dir(dir, with_mouse_off(std::move(env)));
}

SessionOptions in_dir(const TempDir& dir, EnvAdditions env) {
    // argv stays empty, which SessionOptions takes as the korvane binary alone.
    SessionOptions options;
    options.env = std::move(env);
    options.working_directory = dir.path.string();
    return options;
}

ScriptOptions korvane_script(const TempDir& dir, std::string input, EnvAdditions env) {
    ScriptOptions options;
    options.input = std::move(input);
    options.env = with_mouse_off(std::move(env));
    options.working_directory = dir.path.string();
    return options;
}

ScriptResult run_command(const TempDir& dir, const std::vector<std::string>& arguments, std::string input,
                         EnvAdditions env) {
    ScriptOptions options = korvane_script(dir, std::move(input), std::move(env));
    options.argv = {KORVANE_BINARY};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    return run_script(options);
}

// dir is declared before session, so it is built first and its path can go into the session's
// options. On the way out the program is gone before its directory is removed.
KorvaneRun::KorvaneRun(const std::string& cnf_text, EnvAdditions env)
    : dir(make_work_dir(cnf_text)), session(korvane_session(dir, std::move(env))) {}

std::string pick(const std::string& name) { return "\n" + name + "\n\x1b[D\r"; }

std::string quit_dialogue() { return "\nno-such-file\n\r"; }

// The first space answers the "Press any key to continue." that follows C in the main menu; the
// second stands before the dialogue of the second component.
std::string forward_transform_of(const std::string& name) {
    return "C " + pick(name) + " " + quit_dialogue();
}

testing::AssertionResult list_files(PtySession& s, const std::string& pattern, int count) {
    if (auto shown = wait_for_text(s, "Enter new path"); !shown) return shown;
    press(s, "\r");
    if (auto shown = wait_for_text(s, "Enter file format"); !shown) return shown;
    press(s, pattern + "\r");
    return wait_for_text(s, "Number of matching files: " + std::to_string(count));
}

// Stricter than open_forward_file_list: the title and the prompt must each stand at their exact
// place, and the prompt is left unanswered.
testing::AssertionResult open_forward_path_prompt(PtySession& s) {
    if (auto shown = wait_for_title(s, "MAIN MENU"); !shown) return shown;
    press(s, "c");
    if (auto shown = wait_for_text(s, "Press any key to continue."); !shown) return shown;
    press(s, " ");
    return wait_for_text_at(s, 1, 0, "Enter new path, or <CR> to keep current path");
}

testing::AssertionResult open_forward_file_list(PtySession& s, const std::string& pattern, int count) {
    if (auto shown = wait_for_text(s, "MAIN MENU"); !shown) return shown;
    press(s, "C");
    if (auto shown = wait_for_text(s, "Press any key to continue."); !shown) return shown;
    press(s, " ");
    return list_files(s, pattern, count);
}

testing::AssertionResult open_display_item(PtySession& s, const char* item) {
    if (auto shown = wait_for_text(s, "FFT DATA DISPLAY FUNCTIONS"); !shown) return shown;
    press(s, item);
    if (auto listed = list_files(s, "*.dat", 1); !listed) return listed;
    // The count line alone does not show that the list is drawn, so the name is awaited before
    // Enter chooses it.
    if (auto shown = wait_for_text(s, "sine.dat"); !shown) return shown;
    press(s, "\r");
    return testing::AssertionSuccess();
}

testing::AssertionResult open_display_item_from_main_menu(PtySession& s, const char* item) {
    if (auto shown = wait_for_text(s, "MAIN MENU"); !shown) return shown;
    // No wait is needed after this key, because open_display_item begins by waiting for the
    // display menu.
    press(s, "J");
    return open_display_item(s, item);
}

testing::AssertionResult print_sine_listing(PtySession& s) {
    if (auto shown = wait_for_text(s, "MAIN MENU"); !shown) return shown;
    press(s, "j");
    if (auto shown = wait_for_text(s, "FFT DATA DISPLAY FUNCTIONS"); !shown) return shown;
    press(s, "f");
    if (auto shown = wait_for_text(s, "select the data file for printing"); !shown) return shown;
    press(s, " ");
    if (auto listed = list_files(s, "sine.dat", 1); !listed) return listed;
    press(s, "\r");
    if (auto shown = wait_for_text(s, "(t/F)?"); !shown) return shown;
    press(s, "t");
    if (auto shown = wait_for_text(s, "Enter the sampling rate in seconds"); !shown) return shown;
    // The sampling rate is still to be typed when this returns.
    return testing::AssertionSuccess();
}

// A set, so that two snapshots compare equal whatever order the directory is read in.
std::set<std::string> names_in(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

std::string derived_init_file_name(const std::string& program_path) {
    std::filesystem::path path(program_path);
    // Only the file name is searched for a '.', so one in a directory such as tools.v2 changes
    // nothing.
    std::string name = path.filename().string();
    std::size_t dot = name.find('.');
    // "korvane" becomes "korvane.CNF"; in "korvane.test.bin" the first '.' is at 7, so the 8
    // characters "korvane." are kept and the result is again "korvane.CNF".
    name = dot == std::string::npos ? name + ".CNF" : name.substr(0, dot + 1) + "CNF";
    return (path.parent_path() / name).string();
}

std::vector<ScreenSpot> item_spots(const MenuLayout& layout) {
    std::vector<ScreenSpot> spots;
    // Items run along a row first. With top_row 3, row_step 2, left_column 20, column_width 30 and
    // 2 columns, item 3 is at row 3 + 2 * 1 = 5, column 20 + 30 * 1 = 50. columns must not be 0;
    // with 1 column the width has no effect.
    for (int i = 0; i < layout.count; ++i)
        spots.push_back({layout.top_row + layout.row_step * (i / layout.columns),
                         layout.left_column + layout.column_width * (i % layout.columns)});
    return spots;
}

int highlighted_item(const PtySession& session, const MenuLayout& layout) {
    return highlighted_item(session, item_spots(layout));
}

testing::AssertionResult wait_for_highlight(PtySession& session, const MenuLayout& layout, int index) {
    // Without settling first, a highlight left from before the last key could satisfy the wait too
    // early.
    if (!settle(session)) return testing::AssertionFailure() << "the program never became idle\n" << screen_dump(session);
    return wait_until(
        session, [&] { return highlighted_item(session, layout) == index; },
        "item " + std::to_string(index) + " alone highlighted");
}

testing::AssertionResult wait_for_title(PtySession& session, std::string_view title) {
    return wait_for_text_at(session, 0, 19, title);
}

}  // namespace e2e
