// The command line's inputs at their edges: counts of any size or below 0,
// and KORVANE_ADAPTER empty, padded or naming no adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/korvane.h"

namespace e2e {
namespace {

// Each parameter is a full command line with its expected exit status and exact error text, so a
// new edge case needs only a row in the table below.
class HostileCount : public testing::TestWithParam<RefusedCommand> {};

// Refused with status 1, the count named as written, nothing written.
TEST_P(HostileCount, IsNamedAsItIs) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    // 2147483648 is 2^31, one more than a signed 32-bit int holds. A single value follows the
    // header, so the count alone has to cause the refusal.
    write_file(dir, "big.dat", "2147483648 0 1\n1\n");
    // This count is past 2^63 - 1 = 9223372036854775807, so the message expected for it gives that
    // number "or more" instead of the digits in the file.
    write_file(dir, "huge.dat", "99999999999999999999999 0 1\n1\n");
    write_file(dir, "negative.dat", "-5 0 1\n1\n");
    // Two of the cases name this file as their output, so they run against an output that already
    // exists.
    write_file(dir, "old.dat", "1 7 7\n7\n");
    expect_refused(dir, GetParam());
}

const std::string limit = "; at most 16777216 points can be read\n";

// multiply words its refusals its own way, without a file name. Giving big.dat twice keeps the two
// counts equal, so the size is refused and not a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Counts, HostileCount,
    testing::Values(
        RefusedCommand{"two_to_the_31", {"forward", "big.dat", "-o", "old.dat"}, 1,
                       "korvane forward: Data file big.dat holds 2147483648 points" + limit},
        RefusedCommand{"beyond_a_long_long", {"list", "--interval", "1", "huge.dat"}, 1,
                       "korvane list: Data file huge.dat holds 9223372036854775807 or more points" + limit},
        RefusedCommand{"negative", {"export", "negative.dat"}, 1,
                       "korvane export: Data file negative.dat begins with a negative number of points (-5)\n"},
        RefusedCommand{"negative_in_multiply", {"multiply", "sine.dat", "negative.dat", "-o", "old.dat"}, 1,
                       "korvane multiply: A data file begins with a negative number of points (-5).\n"},
        RefusedCommand{"two_to_the_31_in_multiply", {"multiply", "big.dat", "big.dat"}, 1,
                       "korvane multiply: The data files hold 2147483648 points; only 1 to 16777216 can be "
                       "multiplied.\n"}),
    case_name<RefusedCommand>);

// Empty or padded means the default (vga); a value that names no adapter
// is named in a notice, and the chart is the default's.
TEST(ChartAdapter, EmptyPaddedOrUnknownMeansTheDefault) {
    TempDir dir = make_work_dir(standard_cnf, examples({"sine.dat"}));
    const std::vector<std::string> chart{"chart", "--bars", "sine.dat"};
    // The run without the variable is the baseline that each chart below must equal.
    const ScriptResult unset = run_command(dir, chart);
    ASSERT_EQ(unset.status, 0) << unset.err;
    struct Case {
        const char* value;
        std::string err;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" vga", ""},
        {"VGA\t", ""},
        {"xyz", "korvane chart: notice: KORVANE_ADAPTER 'xyz' names no adapter (vga, ega, cga, hercules, mcga or "
                "mono): vga assumed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        const ScriptResult r = run_command(dir, chart, {}, {{"KORVANE_ADAPTER", c.value}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both charts in full.
        EXPECT_TRUE(r.out == unset.out);
    }
    // Padding is dropped before the name is matched: an unmatched " mono " would give a notice and
    // the vga chart with status 0, not this refusal.
    const ScriptResult mono = run_command(dir, chart, {}, {{"KORVANE_ADAPTER", " mono "}});
    EXPECT_EQ(mono.status, 1);
    EXPECT_EQ(mono.err, "korvane chart: This program does not support screen graphics on this computer.\n");
}

}  // namespace
}  // namespace e2e
