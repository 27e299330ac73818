#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/program_state.h"
#include "commands/options_dialogue.h"
#include "support/console_script.h"
#include "support/text_count.h"

namespace {

struct DialogueCase {
    const char* name;
    settings::Options before;
    const char* keys;
    int coord_system, freq_layout;
    double min_phase_amplitude;
    bool asks_amplitude;
    int invalid_entries;
};

using testsupport::count_of;

TEST(OptionsDialogue, AnswersAndWhatEmptyLinesKeep) {
    const settings::Options polar{0.5, testsupport::layout_of(1), testsupport::coords_of(2), 10.0, 6, 0};
    const settings::Options rect{0.5, testsupport::layout_of(2), testsupport::coords_of(1), 10.0, 6, 0};
    const DialogueCase cases[] = {
        {"all empty keeps polar", polar, "\n\n\n", 2, 1, 0.5, true, 0},
        {"all empty keeps rect", rect, "\n\n", 1, 2, 0.5, false, 0},
        {"x skips amplitude", polar, "x\np\n", 1, 2, 0.5, false, 0},
        {"Xyz counts its first letter", polar, "Xyz\nall\n", 1, 1, 0.5, false, 0},
        {"a asks amplitude", rect, "a\n0.25\nP\n", 2, 2, 0.25, true, 0},
        {"text amplitude is 0", polar, "\nabc\n\n", 2, 1, 0.0, true, 0},
        {"negative amplitude taken", polar, "\n-1\n\n", 2, 1, -1.0, true, 0},
        {"invalid letters re-read", polar, "q\nz\nx\nw\n\n", 1, 1, 0.5, false, 3},
    };
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings::options = c.before;
        testsupport::ConsoleScript script(c.keys);
        settings::options = commands::options_dialogue(settings::options);
        EXPECT_EQ(testsupport::code_of(settings::options.coord_system), c.coord_system);
        EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), c.freq_layout);
        EXPECT_EQ(settings::options.min_phase_amplitude, c.min_phase_amplitude);
        std::string out = script.output();
        EXPECT_EQ(out.find("The minimum amplitude for phase to be defined is ") != std::string::npos,
                  c.asks_amplitude);
        EXPECT_EQ(count_of(out, "Not a valid entry\n"), static_cast<std::size_t>(c.invalid_entries));
        // The prompts are never repeated after an invalid answer.
        EXPECT_EQ(count_of(out, "Enter 'X' for real/imaginary"), 1u);
    }
}

// The dialogue returns what it set and leaves the program-wide value to
// its caller.
TEST(OptionsDialogue, ReturnsTheOptionsItSet) {
    const settings::Options rect{0.5, testsupport::layout_of(1), testsupport::coords_of(1), 10.0, 6, 0};
    settings::options = rect;
    testsupport::ConsoleScript script("a\n0.25\nP\n");
    const settings::Options set = commands::options_dialogue(rect);
    EXPECT_EQ(testsupport::code_of(set.coord_system), 2);
    EXPECT_EQ(testsupport::code_of(set.freq_layout), 2);
    EXPECT_EQ(set.min_phase_amplitude, 0.25);
    EXPECT_EQ(set.rolloff_base, 10.0);
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 1);
    EXPECT_EQ(testsupport::code_of(settings::options.freq_layout), 1);
}

TEST(OptionsDialogue, ShowsTheCurrentSettingsInItsOwnWords) {
    settings::options = settings::Options{0.001, testsupport::layout_of(2), testsupport::coords_of(2), 10.0, 6, 0};
    testsupport::ConsoleScript script("\n\n\n");
    settings::options = commands::options_dialogue(settings::options);
    std::string out = script.output();
    EXPECT_NE(out.find("The FT coordinate system in use is: Amplitude/phase\n"), std::string::npos);
    EXPECT_NE(out.find("The minimum amplitude for phase to be defined is 0.001000\n"
                       "(Lower amplitude signals have their phase set to 0)\n"
                       "Enter a new minimum amplitude or <CR> to leave as is\n"),
              std::string::npos);
    EXPECT_NE(out.find("The frequency spectrum is set to display only positive frequencies\n"
                       "Enter 'P' for positive frequencies only, 'A' for all frequencies, or <CR>\n"),
              std::string::npos);
}

TEST(OptionsDialogue, UnknownCoordinateSystemPrintsNothingAfterTheLabel) {
    settings::options = settings::Options{0.0, testsupport::layout_of(1), testsupport::coords_of(0), 10.0, 6, 0};
    testsupport::ConsoleScript script("\n\n");
    settings::options = commands::options_dialogue(settings::options);
    EXPECT_NE(script.output().find("The FT coordinate system in use is: Enter 'X'"), std::string::npos);
    EXPECT_EQ(testsupport::code_of(settings::options.coord_system), 0);
}

}  // namespace
