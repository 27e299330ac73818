// The printer stream: KORVANE_PRINTER names a file or device (appended to)
// or "|command" (piped to a spooler); unset, it appends to korvane.prn in
// the current directory. Bytes pass unchanged.
#pragma once

namespace platform {

void printer_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printer_flush();

}  // namespace platform
