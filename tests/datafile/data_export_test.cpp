// Data files written for other tools, checked against texts worked out by
// hand, and the round trip: every example exported in every layout and
// imported again gives the same file, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "datafile/column_text.h"
#include "datafile/data_export.h"
#include "datafile/number_text.h"
#include "datafile/data_file.h"
#include "datafile/data_import.h"

namespace {

namespace fs = std::filesystem;
using datafile::ExportFormat;
using datafile::ExportOptions;

using datafile::AxisName;

// Gives the whole export as one string, or the refusal through `error`. After a refusal nothing is
// put and the text is empty, so a caller that passes no `error` still sees it as a failed
// comparison.
std::string exported(const std::vector<std::vector<double>>& components, const ExportOptions& options,
                     std::string* error = nullptr) {
    // The spans only view the caller's vectors. Those are often temporaries in the call itself,
    // which live until the full expression ends, so nothing may keep a span beyond this function.
    std::vector<std::span<const double>> spans(components.begin(), components.end());
    const std::string refusal = datafile::export_refusal(spans, options);
    if (error != nullptr) *error = refusal;
    std::string text;
    if (refusal.empty()) {
        // The sink returns true to ask for more. Pieces are appended as they come, so the result
        // is right only if they arrive in row order and one at a time.
        EXPECT_TRUE(datafile::put_export_text(spans, options, [&text](std::string_view piece) {
            text += piece;
            return true;
        }));
    }
    return text;
}

// With no axis given, the text has no axis column. Otherwise row k shows start + k * step: a start
// of -100 and a step of 50 give 50 at row 3.
ExportOptions layout(ExportFormat format, AxisName axis = AxisName::none, double start = 0.0, double step = 0.0) {
    ExportOptions options;
    options.format = format;
    options.axis = {axis, start, step};
    return options;
}

TEST(DataExport, TextsAsWorkedOutByHand) {
    const std::vector<double> values = {1, -0.5, 0.25, 1e-7};
    EXPECT_EQ(exported({values}, layout(ExportFormat::csv)), "index,value\n0,1\n1,-0.5\n2,0.25\n3,1e-07\n");
    EXPECT_EQ(exported({values}, layout(ExportFormat::csv, AxisName::time, 0.0, 0.5)),
              "index,time,value\n0,0,1\n1,0.5,-0.5\n2,1,0.25\n3,1.5,1e-07\n");
    EXPECT_EQ(exported({values}, layout(ExportFormat::tsv, AxisName::frequency, -100.0, 50.0)),
              "index\tfrequency\tvalue\n0\t-100\t1\n1\t-50\t-0.5\n2\t0\t0.25\n3\t50\t1e-07\n");
    // 3 x 0.1 is not 0.3 in doubles: the axis shows what k * step + start
    // gives, to the last bit.
    EXPECT_EQ(exported({{1, 2, 3, 4}}, layout(ExportFormat::csv, AxisName::time, 0.0, 0.1)),
              "index,time,value\n0,0,1\n1,0.1,2\n2,0.2,3\n3,0.30000000000000004,4\n");
    // Each inner vector is a column, not a row: row 0 takes the first value of each, 1 and 3.
    EXPECT_EQ(exported({{1, 2}, {3, 4}}, layout(ExportFormat::csv)), "index,value1,value2\n0,1,3\n1,2,4\n");
    // The sample rate is the inverse of the step, 1 / 0.125 = 8. This layout has no index column,
    // and its rows start with the time.
    EXPECT_EQ(exported({{1, 2}, {3, 4}}, layout(ExportFormat::sox_dat, AxisName::time, 0.0, 0.125)),
              "; Sample Rate 8\n; Channels 2\n0 1 3\n0.125 2 4\n");
}

TEST(DataExport, Refusals) {
    std::string error;
    exported({{1, 2}, {3}}, layout(ExportFormat::csv), &error);
    EXPECT_EQ(error, "the files hold different numbers of points (2 and 1)");
    exported({{1}}, layout(ExportFormat::sox_dat), &error);
    EXPECT_EQ(error, "sox's format holds time data: give the sampling interval with --interval");
    // An axis alone is not enough: a frequency axis is refused with the same message as none at
    // all.
    exported({{1}}, layout(ExportFormat::sox_dat, AxisName::frequency, -1.0, 1.0), &error);
    EXPECT_EQ(error, "sox's format holds time data: give the sampling interval with --interval");
    exported({{1}}, layout(ExportFormat::sox_dat, AxisName::time, 0.0, 3e-5), &error);
    EXPECT_EQ(error, "sox's format needs a whole sample rate, and 1/3e-05 s is 33333.333333333336 Hz");
}

TEST(DataExport, NumbersAreTheShortestTextThatReadsBack) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    // Random bit patterns reach tiny, huge and negative numbers alike, which evenly spread values
    // would not. The fixed seed repeats the same ones on each run.
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t word = bits(random);
        double value = 0.0;
        std::memcpy(&value, &word, sizeof value);
        // Patterns with all exponent bits set are infinities or NaN. A NaN equals nothing, itself
        // included, so the comparison below could not hold for it.
        if (!std::isfinite(value)) continue;
        std::string text;
        datafile::append_shortest(text, value);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // No shorter text of 16 significant digits or fewer reads back, when
        // the shortest has more than that.
        char fewer[40];
        // 40 bytes are ample: a sign, 15 digits, a point and an exponent such as e-308 take 22
        // characters.
        std::snprintf(fewer, sizeof fewer, "%.15g", value);
        if (std::strtod(fewer, nullptr) == value) {
            EXPECT_LE(text.size(), std::strlen(fewer)) << text << " " << fewer;
        }
    }
    // 0.10000000000000001 reads back as the same double, so reading back alone would accept it.
    // This pins the short form.
    std::string tenth;
    datafile::append_shortest(tenth, 0.1);
    EXPECT_EQ(tenth, "0.1");
}

std::string file_text(const fs::path& path) {
    // Binary mode keeps line ends as they are in the file, which a comparison byte for byte needs.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of a data file up to its count.
std::vector<double> values_of(const std::string& text) {
    const datafile::DataText parsed = datafile::parse_data_text(text);
    EXPECT_TRUE(parsed.data.has_value());
    return std::vector<double>(parsed.data->values.begin(), parsed.data->values.begin() + parsed.count);
}

// With `column` empty the importer chooses for itself, and the round trip holds only if it passes
// over the index and axis columns. The first line of the data file, with count, smallest and
// largest value, is not in an export and is worked out again here.
std::string reimported(const std::string& text, const std::string& column = "") {
    datafile::ImportOptions options;
    options.column = column;
    const datafile::Imported imported = datafile::parse_column_text(text, options);
    EXPECT_EQ(imported.error, "");
    return datafile::data_file_text(imported.values, imported.values.size(), datafile::Digits{6, true});
}

TEST(DataExport, EveryExampleComesBackByteForByte) {
    // The last layout's step of 1/256 s gives a whole rate of 256 Hz; a step without a whole rate
    // would be refused.
    const std::vector<ExportOptions> layouts = {
        layout(ExportFormat::csv),
        layout(ExportFormat::tsv),
        layout(ExportFormat::csv, AxisName::time, 0.0, 0.001),
        layout(ExportFormat::tsv, AxisName::frequency, -128.0, 1.0),
        layout(ExportFormat::csv, AxisName::frequency, 0.0, 0.5),
        layout(ExportFormat::sox_dat, AxisName::time, 0.0, 1.0 / 256),
    };
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() == ".dat") examples.push_back(entry.path());
    }
    // Without this, an empty or moved directory would let the loop below pass with nothing
    // checked.
    ASSERT_GE(examples.size(), 4u);
    for (const fs::path& example : examples) {
        const std::string original = file_text(example);
        const std::vector<double> values = values_of(original);
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            SCOPED_TRACE(example.filename().string() + ", layout " + std::to_string(i));
            // This holds only for examples already written as `data_file_text` writes them. A new
            // example with 1.50 for 1.5, say, would fail here although its values survive.
            EXPECT_EQ(reimported(exported({values}, layouts[i])), original);
        }
        // Two components: each column comes back as its own file.
        std::vector<double> reversed(values.rbegin(), values.rend());
        const std::string both = exported({values, reversed}, layout(ExportFormat::csv, AxisName::time, 0.0, 0.5));
        EXPECT_EQ(reimported(both, "value1"), original);
        EXPECT_EQ(reimported(both, "value2"), datafile::data_file_text(reversed, reversed.size()));
    }
}

// Streamed, and on several threads from 65536 rows on, the text is the one
// made whole on one thread; no piece is much larger than 64 KB.
TEST(DataExport, PiecesOnAnyNumberOfThreadsMakeTheSameText) {
    // 300000 rows are well past the 65536 from which several threads are used, so the runs with 2
    // and 7 jobs do split the work.
    std::vector<double> first(300000), second(300000);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = std::sin(0.01 * static_cast<double>(i)) * 1e3;
        second[i] = 1.0 / (1.0 + static_cast<double>(i));
    }
    const std::span<const double> both[] = {first, second};
    datafile::ExportOptions options;
    options.axis = {datafile::AxisName::time, 0.5, 0.001};
    const std::string whole = exported({first, second}, options);
    for (unsigned jobs : {1u, 2u, 7u}) {
        std::string streamed;
        std::size_t largest = 0;
        ASSERT_TRUE(datafile::put_export_text(both, options, [&](std::string_view piece) {
            streamed += piece;
            largest = std::max(largest, piece.size());
            return true;
        }, jobs));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of several
        // megabytes.
        EXPECT_TRUE(streamed == whole) << jobs << " jobs";
        EXPECT_LT(largest, 256u * 1024);
    }
}

// The data file's lines on several threads are the one-thread text, with
// the menus' digits and with every digit, and a refusing sink stops the
// write.
TEST(DataFileLines, AnyNumberOfThreadsWriteTheSameText) {
    std::vector<double> values(1 << 20);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::cos(0.001 * static_cast<double>(i)) / 3.0;
    for (datafile::Digits digits : {datafile::Digits{}, datafile::Digits{6, true}, datafile::Digits{17, false}}) {
        const std::string one = datafile::data_file_text(values, values.size(), digits);
        for (unsigned jobs : {2u, 7u}) {
            std::string text;
            ASSERT_TRUE(datafile::put_data_file_text(values, values.size(), [&](std::string_view piece) {
                text += piece;
                return true;
            }, digits, jobs));
            EXPECT_TRUE(text == one) << jobs << " jobs, " << digits.significant << " digits";
            int pieces = 0;
            // The sink takes pieces 1 and 2 and refuses the third. A count of exactly 3 shows that
            // no further piece is handed over after a refusal, even when other threads have more
            // ready. The values must fill at least three pieces for this to be reached.
            EXPECT_FALSE(datafile::put_data_file_text(values, values.size(), [&](std::string_view) {
                return ++pieces < 3;
            }, digits, jobs));
            EXPECT_EQ(pieces, 3);
        }
    }
}

}  // namespace
