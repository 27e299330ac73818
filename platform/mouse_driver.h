// The mouse driver: the four driver functions the program uses (0 reset,
// 3 button status, 5 press information, 11 motion counters), served from
// the terminal's SGR mouse reports.
#pragma once

#include <cstdint>

namespace platform {

struct MouseReport;

// The register words handed to the driver and handed back.
struct MouseRegs {
    std::int16_t ax = 0;
    std::int16_t bx = 0;
    std::int16_t cx = 0;
    std::int16_t dx = 0;
};

// Button state bits.
constexpr std::int16_t mouse_left = 1, mouse_right = 2, mouse_middle = 4;
// Motion counts per character cell.
constexpr int mickeys_per_column = 8, mickeys_per_row = 16;

// Loads the four words, runs the driver function in ax, stores the words
// back. Function 0 answers ax 0 when no mouse can be served.
void query_mouse_driver(std::int16_t* ax, std::int16_t* bx, std::int16_t* cx, std::int16_t* dx);

// ax -1 mouse present, 0 none (then "no mouse found\n" is printed). A
// present mouse has its reporting switched on until the program ends.
MouseRegs reset_mouse();
// bx: the button state.
MouseRegs get_mouse_status();
// button 1 left, 2 right: bx the presses since the last call, then cleared.
MouseRegs get_press_info(std::int16_t button);
// cx, dx: mickeys moved right and down since the last call, then cleared.
MouseRegs get_mouse_motion();

// Where the terminal layer hands every decoded report (the report sink).
void mouse_driver_report(const MouseReport& report);

// Rests a moment between polls that found nothing, so that a mouse wait
// does not keep the processor busy; no rest under the test seam.
void mouse_idle();

// Test seam: when set, every driver function is answered here instead.
using MouseDriverSeam = void (*)(MouseRegs& regs);
extern MouseDriverSeam mouse_driver_seam;

}  // namespace platform
