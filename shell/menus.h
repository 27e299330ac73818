// The main loop and its two submenus.
#pragma once

namespace shell {

[[noreturn]] void main_loop();
void display_menu();
void filter_menu();

}  // namespace shell
