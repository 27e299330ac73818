// The main of every test program. Until a fixture opens the terminal layer
// on a pipe or a pseudo-terminal of its own, the layer points at /dev/null,
// so no test ever switches the modes of the terminal the tests were started
// from or writes its screen there. Every test runs inside a
// ProgramStateGuard, so whatever program-wide state it changes is put back
// before the next one.
#include <gtest/gtest.h>

#include <optional>

#include "support/console_script.h"
#include "support/program_state.h"

namespace {

struct ProgramStatePerTest : testing::EmptyTestEventListener {
    // OnTestEnd comes after the test's fixture is gone, so a fixture's own
    // clean-up runs first.
    void OnTestStart(const testing::TestInfo&) override { guard.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { guard.reset(); }
    std::optional<testsupport::ProgramStateGuard> guard;
};

}  // namespace

int main(int argc, char** argv) {
    testsupport::open_terminal_on_null();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProgramStatePerTest);
    return RUN_ALL_TESTS();
}
