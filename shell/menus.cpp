#include "shell/menus.h"

#include <array>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "console/keyboard.h"
#include "console/menu.h"
#include "commands/display.h"
#include "commands/filter.h"
#include "commands/multiply.h"
#include "commands/power_spectra.h"
#include "commands/printer_listing.h"
#include "commands/transform.h"
#include "platform/terminal.h"
#include "shell/options_dialogue.h"

namespace shell {
namespace {

const std::array<std::string, 10> main_items = {
    "Quit",
    "Reset options",
    "Forward transform (file output)",
    "Inverse transform (file output)",
    "Multiply two data files (file output)",
    "Auto-power spectrum (file output)",
    "Cross-power spectrum (file output)",
    "Correlation from power spectrum data (file output)",
    "Filter time-domain real data (file output)",
    "Display data file (HPGL, graphics screen, or printer)",
};

const std::array<std::string, 6> display_items = {
    "Return to Main menu",
    "HPGL bar chart (file output)",
    "HPGL line graph (file output)",
    "Bar chart display of file data (graphics screen)",
    "Line chart display of file data (graphics screen)",
    "Print data file to printer",
};

const std::array<std::string, 3> filter_items = {
    "Return to Main menu",
    "Low-pass filter",
    "High-pass filter",
};

// Clears the screen, prints the underlined title at line 1, column 20,
// discards typed-ahead keys and lets the user choose.
template <std::size_t Count>
std::int16_t choose(const char* title, std::int16_t top_row, const std::array<std::string, Count>& items) {
    platform::clear_screen();
    platform::print("\x1b[%d;%dH", 1, 20);
    platform::print("\x1b[%dm", 4);
    platform::print("%s", title);
    platform::print("\x1b[%dm", 0);
    console::flush_keyboard();
    return console::menu_select(top_row, 20, 0, 1, 2, static_cast<std::int16_t>(Count),
                                console::prefix_letters, items);
}

// A submenu: opens on its first item, runs the chosen one (index 0 returns
// to the main menu) and comes back with it highlighted.
template <std::size_t Count, typename Run>
void run_submenu(const char* title, const std::array<std::string, Count>& items, Run run) {
    console::menu_set_selection(0);
    for (;;) {
        const std::int16_t index = choose(title, 4, items);
        platform::clear_screen();
        if (index == 0) return;
        run(index);
        console::menu_set_selection(index);
    }
}

void run_main_item(std::int16_t index) {
    switch (index) {
    case 1: options_dialogue(); break;
    case 2: commands::transform_command(transform::Direction::forward); break;
    case 3: commands::transform_command(transform::Direction::inverse); break;
    case 4: commands::multiply_command(); break;
    case 5: commands::auto_power_command(); break;
    case 6: commands::cross_power_command(); break;
    case 7: commands::correlation_command(); break;
    case 8: filter_menu(); break;
    case 9: display_menu(); break;
    default: break;
    }
}

}  // namespace

void main_loop() {
    for (;;) {
        std::int16_t index = choose("MAIN MENU -- FFT GRAPHING FUNCTIONS\n", 3, main_items);
        platform::clear_screen();
        if (index == 0) platform::exit_program(0);
        run_main_item(index);
        console::menu_set_selection(index);
    }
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
    platform::exit_program(255);
}

void display_menu() {
    run_submenu("FFT DATA DISPLAY FUNCTIONS\n", display_items, [](std::int16_t index) {
        if (index == 5) {
            commands::print_data_file();
        } else {
            commands::display_data_file(static_cast<commands::DisplayType>(index));
        }
    });
}

void filter_menu() {
    run_submenu("FFT FILTERING MENU\n", filter_items,
                [](std::int16_t index) {
                    commands::filter_command(index == 1 ? transform::FilterKind::low_pass
                                                        : transform::FilterKind::high_pass);
                });
}

}  // namespace shell
