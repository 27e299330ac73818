// A working directory for the output commands: data files to choose, the
// standard settings to start from, the printer pointed into the directory
// and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/input.h"
#include "commands/file_dialog.h"
#include "platform/printer.h"
#include "settings/settings.h"
#include "support/console_script.h"
#include "support/program_state.h"
#include "support/temp_directory.h"

namespace outputtest {

inline std::string read_file(const std::filesystem::path& path) { return testsupport::read_output_file(path); }

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::use_standard_settings();
        platform::printer_close();
        ::setenv("KORVANE_PRINTER", printer_path().c_str(), 1);
    }
    void TearDown() override {
        platform::printer_close();
        ::unsetenv("KORVANE_PRINTER");
    }

    std::string path_of(const std::string& name) const { return (dir_ / name).string(); }
    std::string printer_path() const { return path_of("printer.out"); }
    std::string printed() const { return read_file(printer_path()); }

    void write_data(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    // The file dialogue's answers: this directory, a pattern that fits
    // the one file, and Enter on the first entry.
    std::string choose(const std::string& name) const {
        return dir_.string() + "\n" + name + "\n\r";
    }

    const testsupport::TempDir temp_{"korvane-output"};
    const std::filesystem::path dir_ = temp_.path;
};

}  // namespace outputtest
