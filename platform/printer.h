// The printer stream: KORVANE_PRINTER names a file or device (appended to)
// or "|command" (piped to a spooler); unset, it appends to korvane.prn in
// the current directory. Bytes pass unchanged.
//
// A listing is one job: its bytes are collected and sent whole by
// printer_flush, so that a spooler receives each listing whole and a
// printer that failed is tried afresh by the next listing. Nothing waits
// for ever: a printer or command that takes nothing for a few seconds, or
// a command that does not end a few seconds after the listing, is reported.
#pragma once

#include <string>

namespace platform {

// Where listings go: KORVANE_PRINTER, or "korvane.prn" when it is unset or
// empty; a command starts with '|'.
std::string printer_target();

void printer_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends the job: the bytes are sent (for a pipe, the command is waited for).
// False when the printer could not be opened, a write failed or stalled, or
// the command did not exit with status 0; printer_error() says why.
bool printer_flush();
// The reason the last job failed, empty when it did not.
std::string printer_error();
// Sends a job still being written without asking how it went.
void printer_close();

}  // namespace platform
