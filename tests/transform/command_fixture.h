// What the command tests share: a scratch directory for data files, the
// standard settings to start from, and the keys that drive the file
// dialogue and the save prompts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/file_dialog.h"
#include "settings/settings.h"
#include "support/program_state.h"
#include "support/temp_directory.h"
#include "support/text_count.h"

namespace transform_test {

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

using testsupport::count_of;

class CommandTest : public testing::Test {
protected:
    void SetUp() override { testsupport::use_standard_settings(); }

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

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
    std::string pick(const std::string& name) const {
        return dir_.string() + "\n" + name + "\n\x1b[D\r";
    }
    // A pattern that matches nothing leaves "Quit" alone in the grid.
    std::string quit() const { return dir_.string() + "\nno-such-file\n\r"; }

    const testsupport::TempDir temp_{"korvane-transform"};
    const std::filesystem::path dir_ = temp_.path;
};

}  // namespace transform_test
