#include "shell/menus.h"

#include <array>
#include <exception>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands/data_file_dialogues.h"
#include "commands/display.h"
#include "commands/filter_dialogue.h"
#include "commands/multiply_dialogue.h"
#include "commands/options_dialogue.h"
#include "commands/power_spectrum_dialogues.h"
#include "commands/listing_dialogue.h"
#include "commands/transform_dialogues.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "platform/exit_status.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "shell/written_note.h"

namespace shell {
namespace {

// One item of a menu: its text and what choosing it does, given the
// options the menus hold, which returns the files it wrote. The first item
// of every menu leaves it (Quit, or back to the main menu): its action is
// never called.
struct MenuItem {
    const char* text;
    commands::SavedFiles (*action)(const settings::Options& options);
};

// A menu: its underlined title at line 1, column 20, and its items from
// top_row down, every other line.
struct Menu {
    const char* title;
    std::int16_t top_row;
    std::span<const MenuItem> items;
};

// The items that write nothing themselves (a submenu's items say what
// they wrote when they run). The options the dialogue set are the menus'
// from now on: the program-wide value is where they stay between choices.
commands::SavedFiles reset_options(const settings::Options& options) {
    settings::options = commands::options_dialogue(options);
    return {};
}

commands::SavedFiles open_filter_menu(const settings::Options&) {
    filter_menu();
    return {};
}

commands::SavedFiles open_display_menu(const settings::Options&) {
    display_menu();
    return {};
}

using settings::Options;

const MenuItem main_items[] = {
    {"Quit", nullptr},
    {"Reset options", reset_options},
    {"Forward transform (file output)",
     [](const Options& options) { return commands::transform_command(options, transform::Direction::forward); }},
    {"Inverse transform (file output)",
     [](const Options& options) { return commands::transform_command(options, transform::Direction::inverse); }},
    {"Multiply two data files (file output)", [](const Options&) { return commands::multiply_command(); }},
    {"Auto-power spectrum (file output)", commands::auto_power_command},
    {"Cross-power spectrum (file output)", commands::cross_power_command},
    {"Correlation from power spectrum data (file output)", commands::correlation_command},
    {"Filter time-domain real data (file output)", open_filter_menu},
    {"Display data file (HPGL, graphics screen, or printer)", open_display_menu},
};

commands::SavedFiles show(commands::DisplayType type) { return commands::display_data_file(type); }

const MenuItem display_items[] = {
    {"Return to Main menu", nullptr},
    {"HPGL bar chart (file output)", [](const Options&) { return show(commands::DisplayType::hpgl_bars); }},
    {"HPGL line graph (file output)", [](const Options&) { return show(commands::DisplayType::hpgl_line); }},
    {"Bar chart display of file data (graphics screen)",
     [](const Options&) { return show(commands::DisplayType::screen_bars); }},
    {"Line chart display of file data (graphics screen)",
     [](const Options&) { return show(commands::DisplayType::screen_line); }},
    {"Print data file to printer", commands::print_data_file},
};

const MenuItem filter_items[] = {
    {"Return to Main menu", nullptr},
    {"Low-pass filter",
     [](const Options& options) { return commands::filter_command(options, transform::FilterKind::low_pass); }},
    {"High-pass filter",
     [](const Options& options) { return commands::filter_command(options, transform::FilterKind::high_pass); }},
};

constexpr Menu main_menu{"MAIN MENU -- FFT GRAPHING FUNCTIONS\n", 3, main_items};
constexpr Menu display{"FFT DATA DISPLAY FUNCTIONS\n", 4, display_items};
constexpr Menu filtering{"FFT FILTERING MENU\n", 4, filter_items};

// Clears the screen, prints the title, discards typed-ahead keys and lets
// the user choose.
std::int16_t choose(const Menu& menu) {
    std::vector<std::string> texts;
    for (const MenuItem& item : menu.items) texts.emplace_back(item.text);
    platform::clear_screen();
    platform::print("\x1b[%d;%dH", 1, 20);
    platform::print("\x1b[%dm", 4);
    platform::print("%s", menu.title);
    platform::print("\x1b[%dm", 0);
    console::flush_keyboard();
    return console::menu_select({menu.top_row, 20, 0, 1, 2, console::Prefix::letters}, texts);
}

// Runs the chosen items until the first one is chosen, coming back each
// time with the item just run highlighted.
void run_menu(const Menu& menu) {
    for (;;) {
        const std::int16_t index = choose(menu);
        platform::clear_screen();
        if (index == 0) return;
        if (index > 0 && static_cast<std::size_t>(index) < menu.items.size()) {
            commands::SavedFiles written = menu.items[static_cast<std::size_t>(index)].action(settings::options);
            // The snapshots of the charts it drew are files it wrote too.
            for (std::string& shot : platform::take_written_snapshots()) written.push_back(std::move(shot));
            console::set_menu_note(written_note(written, commands::printer_destination()));
        }
        console::menu_set_selection(index);
    }
}

// A submenu opens on its first item.
void run_submenu(const Menu& menu) {
    console::menu_set_selection(0);
    run_menu(menu);
}

}  // namespace

void main_loop() {
    run_menu(main_menu);
    platform::exit_program(platform::exit_success);
}

void end_on_uncaught_exception() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        platform::print("Error allocating memory.  Program aborting.\n");
    } catch (const std::length_error&) {
        // A size beyond anything the heap could give.
        platform::print("Error allocating memory.  Program aborting.\n");
    } catch (const std::exception& error) {
        platform::print("Unexpected error (%s).  Program aborting.\n", error.what());
    } catch (...) {
        platform::print("Unexpected error.  Program aborting.\n");
    }
    platform::exit_program(platform::exit_aborted);
}

void display_menu() { run_submenu(display); }

void filter_menu() { run_submenu(filtering); }

}  // namespace shell
