// What the tests of the menus' command dialogues share: a scratch
// directory for data files, the standard settings to start from, the
// printer pointed into the directory (and put back afterwards), and the
// keys that drive the file dialogue and the save prompts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/file_dialog.h"
#include "platform/printer.h"
#include "settings/settings.h"
#include "support/console_script.h"
#include "support/program_state.h"
#include "support/temp_directory.h"
#include "support/text_count.h"

namespace testsupport {

// A data file as written: its header's three numbers and the values after.
struct DataFile {
    int count = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::vector<double> values;
};

inline DataFile read_data_file(const std::filesystem::path& path) {
    DataFile file;
    std::ifstream in(path);
    in >> file.count >> file.minimum >> file.maximum;
    double value;
    while (in >> value) file.values.push_back(value);
    return file;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string read_file(const std::filesystem::path& path) { return read_output_file(path); }

class CommandTest : public testing::Test {
protected:
    void SetUp() override {
        use_standard_settings();
        platform::printer_close();
        ::setenv("KORVANE_PRINTER", printer_path().c_str(), 1);
    }
    void TearDown() override {
        platform::printer_close();
        ::unsetenv("KORVANE_PRINTER");
    }

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    std::string path_of(const std::string& name) const { return path(name).string(); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string printer_path() const { return path_of("printer.out"); }
    std::string printed() const { return read_file(printer_path()); }

    // A data file in the layout the reader takes: count, minimum, maximum, values.
    void write_data(const std::string& name, const std::vector<double>& values) const {
        std::FILE* file = std::fopen(path(name).c_str(), "w");
        double low = values.empty() ? 0.0 : values[0], high = low;
        for (double v : values) low = std::min(low, v), high = std::max(high, v);
        std::fprintf(file, "%d %g %g\n", static_cast<int>(values.size()), low, high);
        for (double v : values) std::fprintf(file, "%.17g\n", v);
        std::fclose(file);
    }
    void write_text(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // The file dialogue: directory, a pattern naming one file, then Left
    // (to the file, whatever was highlighted before) and Enter.
    std::string pick(const std::string& name) const { return dir_.string() + "\n" + name + "\n\x1b[D\r"; }
    // The same with Enter on the first entry.
    std::string choose(const std::string& name) const { return dir_.string() + "\n" + name + "\n\r"; }
    // A pattern that matches nothing leaves "Quit" alone in the grid.
    std::string quit() const { return dir_.string() + "\nno-such-file\n\r"; }

    const TempDir temp_{"korvane-commands"};
    const std::filesystem::path dir_ = temp_.path;
};

}  // namespace testsupport
