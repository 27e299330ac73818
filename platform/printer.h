// The printer stream: KORVANE_PRINTER names a file or device (appended to)
// or "|command" (piped to a spooler); unset, it appends to korvane.prn in
// the current directory. Bytes pass unchanged.
//
// A listing is one job: the stream is opened at the first print and closed
// by printer_flush, so that a spooler receives each listing whole and a
// printer that failed is tried afresh by the next listing.
#pragma once

#include <string>

namespace platform {

void printer_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends the job: the bytes are sent and the stream closed (for a pipe, the
// command waited for). False when the printer could not be opened, a write
// failed, or the command did not exit with status 0; printer_error() says why.
bool printer_flush();
// The reason the last job failed, empty when it did not.
std::string printer_error();
// Ends a job without asking how it went; also run at exit, so that a spooler
// is never left waiting on an open pipe.
void printer_close();

}  // namespace platform
