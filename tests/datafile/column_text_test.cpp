// Columns of numbers in text: one small fixture a layout, with the values
// worked out by hand, then the refusals, each naming the line and column.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "datafile/column_text.h"
#include "datafile/number_stream.h"
#include "support/fuzzed_import_options.h"
#include "support/imported_notices.h"

namespace {

using datafile::ImportOptions;
using datafile::Imported;
using testsupport::has_notice;

// Text for a failure message: the notices one to a line, so that a missing one can be looked for
// among those that came. No notices give an empty string.
std::string notices_of(const Imported& imported) {
    std::string all;
    for (const std::string& line : imported.notices) all += "  " + line + "\n";
    return all;
}

// The column is text, either a number counted from 1 or a heading, so "2" and "CH1" pick the same
// column of the TSV fixtures.
ImportOptions with_column(const std::string& column) {
    ImportOptions options;
    options.column = column;
    return options;
}

// One text with what reading it must give. The values are compared in full, the notices merely
// looked up, so an extra notice does not fail a case. An empty interval is a claim too: none may
// be reported.
struct LayoutCase {
    const char* name;
    std::string text;
    ImportOptions options;
    std::vector<double> values;
    std::vector<std::string> notices;  // each must be among the notices
    std::optional<double> interval;
};

// Built at the first call and then shared by reference, as the block tests read the same texts
// again. Two intervals worked out: a rate of 8000 Hz gives 1/8000 = 0.000125 s, while 1/1e-320 is
// beyond the largest double, so that case expects a notice and no interval.
const std::vector<LayoutCase>& layout_cases() {
    static const std::vector<LayoutCase> cases = {
        {"oscilloscope CSV with a preamble",
         "Model,DSO-X 1102G\nSerial,CN57\nSample Interval,1e-05\nRecord Length,4\n\ntime,volts\n"
         "0,0.5\n1e-05,-0.25\n2e-05,0.125\n3e-05,1\n",
         {},
         {0.5, -0.25, 0.125, 1.0},
         {"skipped 6 header lines", "took column 2 (\"volts\")",
          "sampling interval 1e-05 s, from column 1 (\"time\")"},
         1e-05},
        {"TSV, the last numeric column by default, a time column headed t",
         "t\tch1\tch2\n0\t1\t2\n0.5\t3\t4\n1\t5\t6\n",
         {},
         {2, 4, 6},
         {"skipped 1 header line", "took column 3 (\"ch2\")", "sampling interval 0.5 s, from column 1 (\"t\")"},
         0.5},
        {"TSV column by number",
         "t\tch1\tch2\n0\t1\t2\n0.5\t3\t4\n", with_column("2"), {1, 3}, {"took column 2 (\"ch1\")"}, 0.5},
        {"TSV column by name, case aside",
         "t\tch1\tch2\n0\t1\t2\n0.5\t3\t4\n", with_column("CH1"), {1, 3}, {"took column 2 (\"ch1\")"}, 0.5},
        {"semicolons with a decimal comma, a German time column",
         "Zeit;Wert\n0,0;1,5\n0,1;-2,25\n0,2;3\n",
         {},
         {1.5, -2.25, 3},
         {"skipped 1 header line", "read commas as decimal points", "took column 2 (\"Wert\")",
          "sampling interval 0.1 s, from column 1 (\"Zeit\")"},
         0.1},
        {"blank-separated logger columns under comments",
         "# logger 7\n# t  T1  T2\n  0.0   20.5  21.0\n  60.0  20.6\t21.1\n",
         {},
         {21.0, 21.1},
         {"skipped 2 header lines", "took column 3"},
         std::nullopt},
        {"two columns without a header: time and value",
         "0.000 1.25\n0.001 -1.5\n0.002 2\n",
         {},
         {1.25, -1.5, 2},
         {"took column 2", "sampling interval 0.001 s, from column 1"},
         0.001},
        {"a plain column", "1\n-2.5\n3e-3\n+4\n", {}, {1, -2.5, 0.003, 4}, {"took column 1"}, std::nullopt},
        {"a plain column with CR LF line ends and a trailing blank line", "1\r\n2\r\n\r\n", {}, {1, 2}, {},
         std::nullopt},
        {"sox text, channel 1",
         "; Sample Rate 8000\n; Channels 2\n               0        0.25       -0.5 \n"
         "        0.000125         0.5       0.75 \n",
         {},
         {0.25, 0.5},
         {"skipped 2 header lines", "sample rate 8000 Hz: sampling interval 0.000125 s"},
         0.000125},
        {"sox text, channel 2",
         "; Sample Rate 8000\n; Channels 2\n0 0.25 -0.5\n0.000125 0.5 0.75\n",
         [] {
             ImportOptions options;
             // Sox's text has the time in its first column, so channel 2 is the third: the row "0
             // 0.25 -0.5" gives -0.5.
             options.channel = 2;
             return options;
         }(),
         {-0.5, 0.75},
         {},
         0.000125},
        {"quoted CSV: commas, quotes and a line break inside quotes",
         "\"time\",\"the \"\"value\"\",\nin V\"\n\"0\",\" 1.5 \"\n\"1\",\"2.5\"\n",
         {},
         {1.5, 2.5},
         {"skipped 2 header lines", "sampling interval 1 s, from column 1 (\"time\")"},
         1.0},
        {"quoted CSV: a column named with a quote",
         "\"time\",\"say \"\"hi\"\"\",\"x\"\n0,7,8\n1,9,10\n", with_column("say \"hi\""), {7, 9}, {}, 1.0},
        {"a text column among the data, an empty cell beside the value",
         "stamp,a,b\n2026-01-01 10:00,1,\n2026-01-01 10:01,2,\n2026-01-01 10:02,3,4\n", with_column("a"),
         {1, 2, 3}, {"took column 2 (\"a\")"}, std::nullopt},
        {"a row of units under the header row: either names a column",
         "time,volts,amps\ns,V,A\n0,1,2\n1,3,4\n", with_column("V"), {1, 3},
         {"skipped 2 header lines", "took column 2 (\"volts\")", "sampling interval 1 s, from column 1 (\"time\")"},
         1.0},
        {"a text preamble as wide as the data: the time column is headed just above the data",
         "Device;DL-1\nt;U\n0;1\n0,5;2\n1;3\n", {}, {1, 2, 3},
         {"skipped 2 header lines", "sampling interval 0.5 s, from column 1 (\"t\")"}, 0.5},
        {"korvane's own data file", "3 -1 2\n-1\n2\n0.5\n", {}, {-1, 2, 0.5}, {"skipped 1 header line"},
         std::nullopt},
        {"a sox rate too small for a finite interval: no interval, and a notice",
         "; Sample Rate 1e-320\n; Channels 1\n0 1\n1 2\n", {}, {1, 2},
         {"sample rate 9.99989e-321 Hz gives no sampling interval: none taken"}, std::nullopt},
        {"a time column that decreases: no negative interval, and a notice",
         "t,v\n3,1\n2,2\n1,3\n", {}, {1, 2, 3},
         {"the times of column 1 (\"t\") do not increase: no sampling interval taken from them"}, std::nullopt},
        {"a time column that stands still: no interval of 0",
         "t,v\n1,1\n1,2\n", {}, {1, 2},
         {"the times of column 1 (\"t\") do not increase: no sampling interval taken from them"}, std::nullopt},
        {"a range: --from and --count",
         "v\n10\n11\n12\n13\n14\n",
         [] {
             ImportOptions options;
             // Points are numbered from 0 after the header: starting at 1 passes over 10, and
             // three points are 11, 12 and 13, with 14 left out.
             options.from = 1;
             options.count = 3;
             return options;
         }(),
         {11, 12, 13},
         {},
         std::nullopt},
        {"a count past the end is taken short",
         "10\n11\n12\n",
         [] {
             ImportOptions options;
             // Points 0 and 1 are passed over, which leaves 12 as the one point of the five.
             // Running short is a notice; starting past the end is an error, as the refusals show.
             options.from = 2;
             options.count = 5;
             return options;
         }(),
         {12},
         {"the file ends after 1 of the 5 points asked for"},
         std::nullopt},
        {"--decimal-comma given: a comma is never the delimiter",
         "1,5\n2,25\n",
         [] {
             ImportOptions options;
             // Each line is then one cell, 1.5 and 2.25. Without the option, lines such as 1,2 and
             // 3,4 are rows of two columns, as the refusal of column 3 shows.
             options.decimal_comma = true;
             return options;
         }(),
         {1.5, 2.25},
         {},
         std::nullopt},
    };
    return cases;
}

TEST(ColumnText, EachLayoutGivesItsValues) {
    for (const LayoutCase& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        const Imported imported = datafile::parse_column_text(c.text, c.options);
        // A fatal check: it ends the whole test at the first fixture refused, since the other
        // results of a refused text would say nothing.
        ASSERT_EQ(imported.error, "");
        // Compared with no tolerance: a decimal such as 21.1 must come out as the same double the
        // compiler makes of it.
        EXPECT_EQ(imported.values, c.values);
        for (const std::string& notice : c.notices) {
            EXPECT_TRUE(has_notice(imported, notice)) << notice << " among\n" << notices_of(imported);
        }
        // Presence is compared first, and fatally, because the lines below dereference both
        // intervals.
        ASSERT_EQ(imported.interval.has_value(), c.interval.has_value());
        if (c.interval) {
            // The interval is worked out from times or a rate and may be off in its last bits. The
            // tolerance is relative, one part in 10^12, so 1e-05 is held as tightly as 0.5.
            EXPECT_NEAR(*imported.interval, *c.interval, *c.interval * 1e-12);
        }
    }
}

TEST(ColumnText, TheEmptyCellOfTheChosenColumnIsRefused) {
    const Imported imported = datafile::parse_column_text("a,b\n1,2\n3,\n", {});
    EXPECT_EQ(imported.error, "line 3, column 2 is empty");
}

// The whole message is compared, so a change of wording in the parser has to be made here as well.
struct RefusalCase {
    const char* name;
    std::string text;
    ImportOptions options;
    std::string error;
};

TEST(ColumnText, RefusalsNameTheLineAndColumn) {
    ImportOptions spacing;
    spacing.check_spacing = true;
    ImportOptions channel;
    channel.channel = 3;
    ImportOptions too_many;
    // One more than the limit. Its text has a single row, so what is refused is the count asked
    // for, not the points found; a count within the limit but past the end is merely taken short.
    too_many.count = 4097;
    const std::vector<RefusalCase> cases = {
        {"empty", "", {}, "the file is empty"},
        {"only blank lines", "\n  \r\n\t\n", {}, "the file is empty"},
        {"no numeric column", "name,unit\nvolts,V\namps,A\n", {}, "the file has no numeric column"},
        {"only comments", "# nothing here\n", {}, "the file has no numeric column"},
        {"a ragged row", "1,2\n3,4\n5\n6,7\n", {}, "line 3 has 1 column; the data rows before it have 2"},
        {"a longer row", "t,v\n1,2\n3,4\n5,6,7\n8,9\n", {}, "line 4 has 3 columns; the data rows before it have 2"},
        // However short: no decimal-comma reading makes a ragged CSV regular.
        {"a three-line ragged CSV", "a,b\n1,2\n3\n", {}, "line 3 has 1 column; the data rows before it have 2"},
        {"a two-line ragged CSV", "1,2\n3\n", {}, "line 2 has 1 column; the data rows before it have 2"},
        {"a ragged file of blanks", "1 2\n3 4\n5\n", {}, "line 3 has 1 column; the data rows before it have 2"},
        {"a ragged row before the last", "1,2\n3,4\n5,6\n7\n8\n9\n10\n", {},
         "line 4 has 1 column; the data rows before it have 2"},
        {"a word in the chosen column", "t,v\n0,1\n1,2\n2,oops\n3,4\n", {}, "line 4, column 2: \"oops\" is not a number"},
        {"nan is no number", "t,v\n0,1\n1,nan\n", {}, "line 3, column 2: \"nan\" is not a number"},
        {"a word in the time column", "time,v\n0,1\nx,2\n", {}, "line 3, column 1: \"x\" is not a number"},
        {"a column out of range", "1,2\n3,4\n", with_column("3"), "column 3 is out of range: the data rows have 2 columns"},
        {"column 0", "1,2\n3,4\n", with_column("0"), "column 0 is out of range: the data rows have 2 columns"},
        {"a name no column has", "t,v\n1,2\n", with_column("volts"),
         "no column is named \"volts\"; the header row names t, v"},
        {"a name without a header row", "1,2\n", with_column("v"),
         "no column is named \"v\"; the file has no header row, so give the column's number"},
        {"a channel sox's file lacks", "; Sample Rate 100\n; Channels 2\n0 1 2\n0.01 3 4\n", channel,
         "channel 3 is out of range: the file has 2 channels"},
        {"a column and a channel", "; Sample Rate 100\n0 1 2\n", [] {
             // Channel 1 of sox's text is column 2, so the two settings agree here, and giving
             // both is refused all the same.
             ImportOptions options;
             options.column = "2";
             options.channel = 1;
             return options;
         }(),
         "give --column or --channel, not both"},
        {"a channel of plain text", "1\n2\n", channel,
         "--channel is for sound files and sox's text files; a column is chosen with --column"},
        {"uneven times", "time,v\n0,1\n0.10,2\n0.20,3\n0.40,4\n", spacing,
         "line 5: the time 0.4 is not evenly spaced (a step of 0.2, the first step 0.1)"},
        {"times going back", "time,v\n0,1\n0.1,2\n0.05,3\n", spacing, "line 4: the time 0.05 does not come after 0.1"},
        {"spacing without a time column", "1\n2\n", spacing, "--check-spacing needs a time column; the file has none"},
        {"a count above the limit", "1\n", too_many, "--count 4097 asks for more than the 4096 points a data file can hold"},
        {"--from past the end", "1\n2\n",
         [] {
             ImportOptions options;
             // Two points are numbered 0 and 1, so 2 is the first start that lies past the end.
             options.from = 2;
             return options;
         }(),
         "--from 2 is past the end: the file holds 2 points, numbered from 0"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = datafile::parse_column_text(c.text, c.options);
        EXPECT_EQ(imported.error, c.error);
        // The rows before a fault may be good, yet none of their values may come back beside an
        // error.
        EXPECT_TRUE(imported.values.empty());
    }
}

// Times written with few digits step unevenly in their last digit; that is
// rounding, not a gap.
TEST(ColumnText, SpacingAllowsTheRoundingOfTheWrittenTimes) {
    ImportOptions spacing;
    spacing.check_spacing = true;
    // The steps are 0.333, 0.334 and 0.333: the second differs from the first by 0.001, one unit
    // in the last place written.
    const Imported imported =
        datafile::parse_column_text("time,v\n0.000,1\n0.333,2\n0.667,3\n1.000,4\n", spacing);
    EXPECT_EQ(imported.error, "");
    EXPECT_EQ(imported.values.size(), 4u);
}

// The allowance follows the finest place of the times in each step, as
// it changes from row to row, either way; a time written with an exponent
// of any size is read without overflow.
TEST(ColumnText, SpacingFollowsThePlacesAsTheyChange) {
    ImportOptions spacing;
    spacing.check_spacing = true;
    // An empty error means the times are accepted. From 0.4 to 0.6 the step is 0.2 against a first
    // step of 0.1, off by one unit of the tenths both are written in, so it passes. From 0.4 to
    // 0.56 it is 0.16, off by six units of the hundredths, and is refused.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"time,v\n0.0,1\n0.1,2\n0.2,3\n0.33,4\n",
         "line 5: the time 0.33 is not evenly spaced (a step of 0.13, the first step 0.1)"},
        {"time,v\n0.0,1\n0.1,2\n0.20,3\n0.3,4\n0.4,5\n0.6,6\n", ""},
        {"time,v\n0.0,1\n0.1,2\n0.20,3\n0.3,4\n0.4,5\n0.56,6\n",
         "line 7: the time 0.56 is not evenly spaced (a step of 0.16, the first step 0.1)"},
        {"time,v\n0.0e-99999999999999999999,1\n1,2\n2,3\n", ""},
        {"time,v\n0.0e-99999999999999999999,1\n1,2\n2.5,3\n",
         "line 4: the time 2.5 is not evenly spaced (a step of 1.5, the first step 1)"},
        {"time,v\n0.0e+99999999999999999999,1\n1,2\n3,3\n", ""},
    };
    // The huge exponents stand on a zero, so the first time is 0 and the first step 1. From 1 to
    // 2.5 the step is off by five tenths and refused; from 1 to 3 it is off by 1, a single unit of
    // whole numbers, and passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(datafile::parse_column_text(c.text, spacing).error, c.error);
    }
}

// A header and `count` rows, the times 1 apart and the values running from 0 to 6 over and over,
// so the value of a point can be worked out from its number: point 4000 has 4000 % 7 = 3.
std::string column_of(std::size_t count) {
    std::string text = "time,value\n";
    for (std::size_t i = 0; i < count; ++i) text += std::to_string(i) + ".000000," + std::to_string(i % 7) + "\n";
    return text;
}

// The read stops one point past the limit (an endless input would never
// end), so the message says the file holds more; a range within it is taken.
TEST(ColumnText, MoreThanTheLimitIsRefusedWithTheCountOrTakenAsARange) {
    const std::string text = column_of(5000);
    Imported imported = datafile::parse_column_text(text, {});
    EXPECT_EQ(imported.error,
              "the file holds more than 4096 points; at most 4096 can be imported: take a range with --from and "
              "--count");
    // 4097 points are the fewest refused and 4096 the most taken, so this check and the next hold
    // the limit from both sides.
    EXPECT_EQ(datafile::parse_column_text(column_of(4097), {}).error,
              "the file holds more than 4096 points; at most 4096 can be imported: take a range with --from and "
              "--count");
    EXPECT_EQ(datafile::parse_column_text(column_of(4096), {}).error, "");
    ImportOptions range;
    // With no count the range runs to the end of the file: 5000 - 4000 = 1000 points, within the
    // limit though the whole file is not.
    range.from = 4000;
    imported = datafile::parse_column_text(text, range);
    EXPECT_EQ(imported.error, "");
    ASSERT_EQ(imported.values.size(), 1000u);
    EXPECT_EQ(imported.values[0], 4000 % 7);
    ImportOptions larger;
    // The limit of 4096 is the default of an option; raising it lets the same text through whole.
    larger.point_limit = 8192;
    imported = datafile::parse_column_text(text, larger);
    EXPECT_EQ(imported.error, "");
    EXPECT_EQ(imported.values.size(), 5000u);
}

// The layout is found from the first 64 KB; rows past it are read on, and a
// fault there is still found.
TEST(ColumnText, RowsPastTheFirstWindowAreReadAndChecked) {
    std::string long_data = column_of(6000);
    // The text is 82,901 bytes. Should the window ever grow past that, this stops the test, which
    // would otherwise no longer read anything beyond the window.
    ASSERT_GT(long_data.size(), datafile::stream_window);
    long_data += "oops\n";
    ImportOptions larger;
    // Under the default limit the text would be refused for its number of points before its last
    // line was reached.
    larger.point_limit = 8192;
    const Imported imported = datafile::parse_column_text(long_data, larger);
    EXPECT_EQ(imported.error, "line 6002 has 1 column; the data rows before it have 2");
    // With a range the rows after it are not read: nothing past it is asked for.
    ImportOptions range;
    // The limit is back at its default and the faulty line is still in the text; a range of 100
    // points meets neither.
    range.count = 100;
    EXPECT_EQ(datafile::parse_column_text(long_data, range).error, "");
}

TEST(ColumnText, ACellIsOneFiniteDecimalNumber) {
    struct Case {
        const char* cell;
        // When set, a comma between digits is a decimal point and a dot still is one, so "1,5" and
        // "1.5" both give 1.5. The two together, as in "1,000.5", are refused. So is a comma
        // without a digit on each side, although ".5" is read.
        bool decimal_comma;
        // No value means the cell must be refused. That includes a number too large for a double,
        // such as 1e999, as well as the words for infinity and not-a-number.
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"1.5", false, 1.5},     {" -2e3 ", false, -2000}, {"+7", false, 7},     {".5", false, 0.5},
        {"1,5", false, {}},      {"1,5", true, 1.5},       {"1.5", true, 1.5},   {"1,000.5", true, {}},
        {"1,", true, {}},        {",5", true, {}},         {"1,2,3", true, {}},  {"inf", false, {}},
        {"nan", false, {}},      {"1e999", false, {}},     {"0x10", false, {}},  {"+-1", false, {}},
        {"", false, {}},         {"12abc", false, {}},     {"-0", false, -0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        double value = 0.0;
        const bool read = datafile::cell_number(c.cell, c.decimal_comma, value);
        // The number comes back through the last argument and is compared only where the cell was
        // to be read; a wrong yes or no ends the test here.
        ASSERT_EQ(read, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        }
    }
}


// With every_column, each numeric column comes back beside the one taken,
// with its number and heading; text columns are left out.
TEST(ColumnText, EveryNumericColumnWithItsHeading) {
    datafile::ImportOptions options;
    // The text column "label" is left out of the list but keeps its place in the count: "left" is
    // second in the list and has number 3.
    options.every_column = true;
    const Imported imported =
        datafile::parse_column_text("time,label,left,right\n0,a,1,2\n0.5,b,3,4\n1,c,5,6\n", options);
    ASSERT_EQ(imported.error, "");
    EXPECT_EQ(imported.values, (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(imported.heading, "right");
    // Column numbers count from 1, as in the --column option, while the list itself is indexed
    // from 0.
    ASSERT_EQ(imported.time_column, std::optional<std::size_t>{1});
    ASSERT_EQ(imported.columns.size(), 3u);
    EXPECT_EQ(imported.columns[0].number, 1u);
    EXPECT_EQ(imported.columns[0].name, "time");
    EXPECT_EQ(imported.columns[0].values, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(imported.columns[1].number, 3u);
    EXPECT_EQ(imported.columns[1].name, "left");
    EXPECT_EQ(imported.columns[1].values, (std::vector<double>{1, 3, 5}));
    // The column taken is in the list as well, with the same values as the main result.
    EXPECT_EQ(imported.columns[2].values, imported.values);
    // --from and --count hold for every column; without every_column none is kept.
    options.from = 1;
    // Points count from 0, so this range is the second data row alone, "3 4", and each column
    // keeps one value.
    options.count = 1;
    const Imported middle = datafile::parse_column_text("a b\n1 2\n3 4\n5 6\n", options);
    ASSERT_EQ(middle.columns.size(), 2u);
    EXPECT_EQ(middle.columns[0].values, (std::vector<double>{3}));
    EXPECT_EQ(middle.columns[1].values, (std::vector<double>{4}));
    EXPECT_TRUE(datafile::parse_column_text("a b\n1 2\n", {}).columns.empty());
    // A cell that is not a number in any kept column is refused, as in the taken one.
    options.from = 0;
    // The range is dropped so that the last row is read again. Its fault lies in column 1, whereas
    // the column taken by default is 2.
    options.count.reset();
    const Imported ragged = datafile::parse_column_text("a,b\n1,2\n3,4\nx,6\n", options);
    EXPECT_EQ(ragged.error, "line 4, column 1: \"x\" is not a number");
}

}  // namespace

namespace {

// A cell longer than any number is refused where it stands, never read as
// the number its first bytes make; a quoted one the same. Exactly at the
// limit it is still read.
TEST(ColumnText, ACellTooLongForANumberIsRefusedWithItsLineAndColumn) {
    // One character over the limit. The number itself, about 1.1e256, would fit in a double, so it
    // is the length that is refused and not the size.
    const std::string ones(257, '1');
    // This one is also beyond the largest double, about 1.8e308, and the message must still be the
    // one about length.
    const std::string nines(400, '9');
    // 305 characters for the number 1e-296. The first 256 of them are "0." and 254 zeros, so a
    // cell cut at the limit would read as a plain 0.
    const std::string tiny = "0." + std::string(300, '0') + "1e5";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const std::string too_long = ": a cell of more than 256 characters is not a number";
    const std::vector<Case> cases = {
        {"257 ones", "v\n1\n" + ones + "\n", "line 3, column 1" + too_long},
        {"400 nines", "v\n1\n" + nines + "\n", "line 3, column 1" + too_long},
        {"a tiny number with 300 zeros", "v\n1\n" + tiny + "\n", "line 3, column 1" + too_long},
        {"quoted", "t,v\n0,1\n1,\"" + ones + "\"\n", "line 3, column 2" + too_long},
        {"in the time column", "time,v\n0,1\n" + ones + ",2\n", "line 3, column 1" + too_long},
        {"the first data row", "1,2\n3," + nines + "\n", "line 2, column 2" + too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = datafile::parse_column_text(c.text, {});
        EXPECT_EQ(imported.error, c.error);
        EXPECT_TRUE(imported.values.empty());
    }
    const Imported at_limit = datafile::parse_column_text("v\n1\n" + std::string(256, '1') + "\n", {});
    ASSERT_EQ(at_limit.error, "");
    // Reading the same 256 digits with strtod gives the value to expect, about 1.1e255; a reading
    // that dropped even the last digit would be ten times smaller.
    EXPECT_EQ(at_limit.values.back(), std::strtod(std::string(256, '1').c_str(), nullptr));
}

// Texts that try every turn of the row reader: line ends of every kind,
// quotes, comments, padding, empty and long cells, many cells.
std::vector<std::string> lexer_texts() {
    // Cells of 256 and 257 bytes stand on either side of the limit for a number, and 5000 commas
    // make 5001 cells, more than the 4096 columns a row may have. The last text is built with its
    // length given, because its NUL byte would otherwise end the string after one character.
    std::vector<std::string> texts = {
        "",
        "1,2\n3,4\n",
        "1,2\r\n3,4\r\n",
        "1,2\r3,4\r",
        "1,2\r\r\n\n3,4",
        "  1 ,\t2  \n\t3\t4\t\n",
        "a;b;c\n1;2;3\n;;\n",
        "\"x,y\",2\n\"multi\nline\",\"a\"\"b\"\"\"tail\n",
        "# comment\n% other\n; sox\n  # padded comment\n1\n",
        ",,,\n,\n\n \n",
        "1 2  3\t\t4\n   \n5\n",
        "\"unclosed,\n1,2\n3,4\n",
        std::string(300, 'x') + "," + std::string(256, 'y') + "," + std::string(257, 'z') + "\n",
        "1" + std::string(5000, ',') + "\n2\n",
        "12\"3,4\n5,\"6\"7\n",
        std::string("1\0,2\n", 5),
    };
    // The seed is fixed and the remainder is used in place of a library distribution. The standard
    // fixes the output of mt19937 but not that of the distributions, so the same texts come out
    // with every library and a failure can be repeated.
    std::mt19937 random(31);
    // Each character is about as likely as the next, so open quotes, lone CRs, comment signs and
    // empty cells turn up often even in short texts.
    const std::string alphabet = "0123456789.,;\t \"\r\n#%ae-+";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // From 0 to 119 characters, so empty texts occur as well.
        const int length = static_cast<int>(random() % 120);
        for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

TEST(ColumnText, TheBlockScannerFindsTheRowsTheByteReaderFinds) {
    for (const std::string& text : lexer_texts()) {
        // Each text is split at each delimiter, whether it suits the text or not; the two listings
        // have to agree even where the rows make no sense as data.
        for (char delimiter : {'\t', ';', ',', ' '}) {
            ASSERT_EQ(datafile::row_listing(text, delimiter, true), datafile::row_listing(text, delimiter, false))
                << "delimiter '" << delimiter << "', text \"" << text << "\"";
        }
    }
}

// The rows of a large file are read in blocks on threads, with the row
// reader taking over wherever a block holds anything else (a quote, a lone
// CR, a line longer than the block, a refusal): every result must be the
// row reader's alone, to the bit and to the byte of every message.
Imported by_rows(const std::string& text, ImportOptions options) {
    // No text can be longer than this, so the blocks are not used. The options are taken by value,
    // which leaves the caller's as they were.
    options.blocks_after = std::numeric_limits<std::size_t>::max();
    return datafile::parse_column_text(text, options);
}

// Compared as doubles, -0.0 would equal 0.0 and a NaN would differ from itself. The bit patterns
// tell the zeros apart and let two identical NaNs match.
std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double value : values) bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

void expect_blocks_read_as_rows(const std::string& text, ImportOptions options,
                                std::initializer_list<std::size_t> block_sizes = {1, 5, 64, 4096}) {
    // Read once, before the options are changed below, and then the measure for every block size
    // and number of jobs.
    const Imported expected = by_rows(text, options);
    // Blocks of 1 or 5 bytes are shorter than a row such as "0.5,-0.25", so block edges fall
    // inside cells and numbers; a block of 4096 bytes can hold a small text whole.
    for (const std::size_t bytes : block_sizes) {
        for (const unsigned jobs : {1u, 3u, 7u}) {
            // Zero sends even the smallest text through the blocks, the opposite of the setting in
            // by_rows.
            options.blocks_after = 0;
            options.block_bytes = bytes;
            options.jobs = jobs;
            const Imported got = datafile::parse_column_text(text, options);
            // A failed ASSERT leaves this function but not the test that called it, which goes on
            // to its next text. The trace set by the caller is what names the text that failed.
            ASSERT_EQ(got.error, expected.error) << bytes << " bytes a block, " << jobs << " jobs";
            ASSERT_EQ(bits_of(got.values), bits_of(expected.values)) << bytes << " bytes a block, " << jobs << " jobs";
            ASSERT_EQ(got.notices, expected.notices);
            // Exact here, unlike in the fixture test: both ways of reading must arrive at the very
            // same double.
            ASSERT_EQ(got.interval, expected.interval);
            ASSERT_EQ(got.time_column, expected.time_column);
            ASSERT_EQ(got.heading, expected.heading);
        }
    }
}

std::vector<ImportOptions> block_option_sets() {
    // The first set keeps the defaults; each of the others changes one thing, the third being a
    // range made of two settings.
    std::vector<ImportOptions> sets(5);
    sets[1].check_spacing = true;
    sets[2].from = 1;
    sets[2].count = 3;
    sets[3].decimal_comma = true;
    // A text with more than five points goes over this limit, which brings the refusal for too
    // many points within reach of small texts.
    sets[4].point_limit = 5;
    return sets;
}

TEST(ColumnTextBlocks, TheFixturesAndTheLexerTextsReadAsTheRowReaderReadsThem) {
    std::vector<std::string> texts;
    // The fixtures give their texts alone. The options come from the sets, so a fixture may well
    // be refused here, and then both ways must refuse it in the same words.
    for (const LayoutCase& c : layout_cases()) texts.push_back(c.text);
    for (const std::string& text : lexer_texts()) texts.push_back(text);
    const std::vector<ImportOptions> sets = block_option_sets();
    for (const std::string& text : texts) {
        for (std::size_t set = 0; set < sets.size(); ++set) {
            SCOPED_TRACE("options " + std::to_string(set) + ", text \"" + text + "\"");
            // For each text and set this means one read by rows and nine through blocks: three
            // sizes, each with three numbers of jobs.
            expect_blocks_read_as_rows(text, sets[set], {1, 7, 4096});
        }
    }
}

// The fuzz corpus's files, their first byte choosing the options.
TEST(ColumnTextBlocks, TheFuzzCorpusReadsAsTheRowReaderReadsIt) {
    // The corpus is read from the source tree, which must be there when the test runs:
    // directory_iterator throws if the directory is missing.
    const std::filesystem::path corpus = std::filesystem::path(KORVANE_SOURCE_DIR) / "tests/fuzz/corpus/column_text";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Binary, since text mode on Windows would turn CR LF into LF and change what is being
        // tested.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty file has no byte to choose the options, and substr(1) on an empty string would
        // throw.
        if (bytes.empty()) continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // The cast matters for bytes from 128 up, which are negative where char is signed. The
        // text itself begins after this byte.
        expect_blocks_read_as_rows(bytes.substr(1), testsupport::fuzzed_import_options(static_cast<unsigned char>(bytes[0])));
        for (const ImportOptions& options : block_option_sets()) expect_blocks_read_as_rows(bytes.substr(1), options);
    }
    // Without this a directory with hardly any files would pass, having tested next to nothing.
    EXPECT_GT(files, 5u);
}

// A time,value CSV of `rows` rows with one line changed: the faults and
// turns the blocks hand to the row reader, deep in a file.
std::string large_csv(std::size_t rows, std::size_t changed, const std::string& line, const char* line_end = "\n") {
    std::string text = std::string("time,volts") + line_end;
    char cells[64];
    for (std::size_t i = 0; i < rows; ++i) {
        // A `changed` equal to `rows` is not reached and leaves the file plain. The new text may
        // hold line ends of its own, which make several lines of one and move the rows after it
        // down.
        if (i == changed) {
            text += line + line_end;
            continue;
        }
        // Row i has the time i * 1e-4 in four places, so row 2000 starts with 0.2000. A
        // replacement can therefore keep the times even or break them on purpose.
        std::snprintf(cells, sizeof cells, "%.4f,%.9g", static_cast<double>(i) * 1e-4, std::sin(0.01 * static_cast<double>(i)));
        text += cells;
        text += line_end;
    }
    return text;
}

TEST(ColumnTextBlocks, QuotesLineEndsAndFaultsDeepInAFileAreTheRowReadersToName) {
    ImportOptions options;
    options.point_limit = 1 << 16;
    ImportOptions spacing = options;
    spacing.check_spacing = true;
    ImportOptions range = options;
    // The range is points 700 to 2199. A fault at row 2100 lies within it and is reported; one at
    // row 2500 lies beyond it and must not be.
    range.from = 700;
    range.count = 1500;
    const struct {
        const char* name;
        std::string text;
        ImportOptions options;
        const char* error;  // the row reader's, as it stands
    } cases[] = {
        {"plain", large_csv(3000, 3000, ""), options, ""},
        {"CR LF line ends", large_csv(3000, 3000, "", "\r\n"), options, ""},
        {"lone CR line ends", large_csv(3000, 3000, "", "\r"), options, ""},
        {"one lone CR", large_csv(3000, 2000, "0.2000,1\r0.2001,2"), options, ""},
        {"a CR LF among LFs", large_csv(3000, 2000, "0.2000,1\r"), options, ""},
        {"a quoted cell", large_csv(3000, 2000, "0.2000,\"1.5\""), options, ""},
        {"a line end inside quotes", large_csv(3000, 2000, "0.2000,\"1.5\n\""), options,
         "line 2002, column 2: \"1.5?\" is not a number"},
        {"an unclosed quote", large_csv(3000, 2000, "0.2000,\"1.5"), options,
         "line 2002, column 2: a cell of more than 256 characters is not a number"},
        {"a comment and blank lines", large_csv(3000, 2000, "# pause\n\n  \n0.2000,1"), options, ""},
        {"a word", large_csv(3000, 2500, "0.2500,oops"), options, "line 2502, column 2: \"oops\" is not a number"},
        {"a word in the time column", large_csv(3000, 2500, "x,1"), options, "line 2502, column 1: \"x\" is not a number"},
        {"an empty cell", large_csv(3000, 2500, "0.2500,"), options, "line 2502, column 2 is empty"},
        {"a ragged row", large_csv(3000, 2500, "1,2,3"), options, "line 2502 has 3 columns; the data rows before it have 2"},
        {"a row of 5000 cells", large_csv(3000, 2500, "1" + std::string(5000, ',')), options,
         "line 2502 has more than 4096 columns"},
        {"a line longer than the window", large_csv(3000, 2500, "0.2500," + std::string(100000, '1')), options,
         "line 2502, column 2: a cell of more than 256 characters is not a number"},
        {"uneven times", large_csv(3000, 2500, "0.2600,1"), spacing,
         "line 2502: the time 0.26 is not evenly spaced (a step of 0.0101, the first step 0.0001)"},
        {"a time going back", large_csv(3000, 1234, "0.1200,1"), spacing,
         "line 1236: the time 0.12 does not come after 0.1233"},
        {"even times", large_csv(3000, 3000, ""), spacing, ""},
        {"a fault past the range is not read", large_csv(3000, 2500, "oops"), range, ""},
        {"a fault within the range", large_csv(3000, 2100, "oops"), range,
         "line 2102 has 1 column; the data rows before it have 2"},
        {"more rows than the limit", large_csv(5000, 5000, ""), ImportOptions{},
         "the file holds more than 4096 points; at most 4096 can be imported: take a range with --from and --count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row reader is held to the message in the table first, and the blocks to the row
        // reader after that. A mistake made by both ways alike would pass the second check but not
        // this one.
        EXPECT_EQ(by_rows(c.text, c.options).error, c.error);
        expect_blocks_read_as_rows(c.text, c.options, {64, 1000, 4096});
    }
}

// A time column is found by its heading in the languages instruments and
// spreadsheets write, with units; other headings are values.
TEST(ColumnText, TimeHeadingsInCommonLanguages) {
    // A heading for the first column, and whether that column must then be recognised as the
    // times.
    struct Heading {
        const char* heading;
        bool time;
    };
    // A unit may follow in round or square brackets or after a slash. The whole word has to match:
    // "tide" and "Zeitung" begin like a time heading and are values. "s (V)" is a value too, its
    // unit not being one of time.
    const std::vector<Heading> headings = {
        {"time", true},      {"Time (s)", true}, {"TIME", true},      {"t", true},        {"s", true},
        {"sec", true},       {"seconds", true},  {"Zeit", true},      {"Zeit (s)", true}, {"Zeit [s]", true},
        {"temps", true},     {"Temps (s)", true}, {"tiempo", true},   {"Tiempo [s]", true}, {"tempo", true},
        {"Tempo (s)", true}, {"tid", true},      {"Tid/s", true},     {"czas", true},     {"Czas [s]", true},
        {"temperature", false}, {"tide", false}, {"Zeitung", false}, {"volts", false},   {"s (V)", false},
        {"tid x", false},
    };
    for (const Heading& h : headings) {
        SCOPED_TRACE(h.heading);
        const std::string text = std::string(h.heading) + ",value\n0,1\n0.5,2\n1,3\n";
        const Imported imported = datafile::parse_column_text(text, {});
        ASSERT_EQ(imported.error, "");
        // The second column is taken whether or not the first holds times, so the values are the
        // same for each heading. What tells the two apart is the interval checked next, present
        // only when the first column was read as times.
        EXPECT_EQ(imported.values, (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(imported.interval.has_value(), h.time);
    }
}

}  // namespace
