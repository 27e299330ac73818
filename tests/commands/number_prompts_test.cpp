// The prompts of the filter and the peak table that need a positive number:
// infinity, NaN and a number beyond the double range are refused there
// like 0 or a negative number, each with the invalid-entry response, and
// the next good line is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "commands/peak_table_dialogue.h"
#include "commands/filter_dialogue.h"
#include "platform/printer.h"
#include "support/console_script.h"
#include "support/scoped_env.h"
#include "transform/correlation_peaks.h"
#include "transform/filter.h"

namespace {

using testsupport::count_of;
using testsupport::read_text;

const std::string unusable = "inf\n-inf\nnan\n1e999\n";

class NumberPrompts : public testsupport::CommandTest {
protected:
    // The filter with the good answers 100 Hz, 10 Hz and 20 dB, the bad
    // lines before answer `at` (0 none), the real part saved to `name`.
    std::string filter_run(int at, const std::string& name) {
        write_data("d.dat", {0.5, 1.0, -0.25, 2.0, 0.0, 1.5, -1.0, 0.75});
        const std::string answers[] = {"100\n", "10\n", "20\n"};
        std::string keys = " " + pick("d.dat");
        for (int i = 0; i < 3; ++i) keys += (at == i + 1 ? unusable : "") + answers[i];
        testsupport::ConsoleScript script(keys + " " + path(name).string() + "\n\n\r");
        commands::filter_command(settings::options, transform::FilterKind::low_pass);
        return script.output();
    }
};

TEST_F(NumberPrompts, FilterPromptsRefuseInfinityAndNaN) {
    filter_run(0, "clean.dat");
    const std::string clean = read_text(path("clean.dat"));
    ASSERT_NE(clean, "");
    const char* const prompts[] = {"Now, enter the sampling frequency", "Enter the cutoff frequency",
                                   "Enter the rolloff in"};
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(prompts[at - 1]);
        const std::string name = "filtered" + std::to_string(at) + ".dat";
        const std::string out = filter_run(at, name);
        EXPECT_EQ(count_of(out, "Not a valid entry\n"), 4u);
        EXPECT_EQ(count_of(out, prompts[at - 1]), 1u);
        EXPECT_EQ(out.find("Nyquist limit"), std::string::npos);
        EXPECT_EQ(read_text(path(name)), clean);
    }
}

TEST_F(NumberPrompts, PeakTableIntervalRefusesInfinityAndNaN) {
    const std::string printer = path("printer.out").string();
    const testsupport::ScopedEnv printer_setting("KORVANE_PRINTER", printer.c_str());
    platform::printer_close();
    // Lag 0 at index 4: peaks of 1 at lag 0 and 3 at lag 2.
    const std::vector<double> correlation{0, 0, 0, 0, 1, 0, 3, 0};
    {
        testsupport::ConsoleScript script("y" + unusable + "0.5\n");
        commands::correlation_peaks(correlation, 8, settings::options.precision);
        const std::string out = script.output();
        EXPECT_EQ(count_of(out, "Not a valid entry\n"), 4u);
        EXPECT_EQ(count_of(out, "Enter the sampling interval in seconds between datapoints\n"), 1u);
    }
    platform::printer_close();
    const std::string table = read_text(printer);
    EXPECT_TRUE(table.ends_with("\n\n2,1,1    0,0,0.333333    \n")) << table;
}

}  // namespace
