#include "platform/printer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// The stream is opened on first use and kept for the run.
std::FILE* printer = nullptr;

std::FILE* open_printer() {
    if (printer != nullptr) return printer;
    const char* setting = std::getenv("KORVANE_PRINTER");
    std::string target = (setting != nullptr && *setting != '\0') ? setting : "korvane.prn";
    if (target[0] == '|') {
        printer = popen(target.c_str() + 1, "w");
    } else {
        printer = std::fopen(target.c_str(), "ab");
    }
    return printer;
}

}  // namespace

void printer_print(const char* format, ...) {
    std::FILE* stream = open_printer();
    if (stream == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
}

void printer_flush() {
    if (printer != nullptr) std::fflush(printer);
}

}  // namespace platform
