// The main loop and its two submenus.
#pragma once

namespace shell {

[[noreturn]] void main_loop();
// Ends the program for an exception nothing else caught (called in a
// catch block): a failed allocation with the memory message, anything
// else with its text; exit status 255, the terminal restored.
[[noreturn]] void end_on_uncaught_exception();
void display_menu();
void filter_menu();

}  // namespace shell
