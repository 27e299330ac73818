// The main of every test program. Until a fixture opens the terminal layer
// on a pipe or a pseudo-terminal of its own, the layer points at /dev/null,
// so no test ever switches the modes of the terminal the tests were started
// from or writes its screen there.
#include <gtest/gtest.h>

#include "support/console_script.h"

int main(int argc, char** argv) {
    testsupport::open_terminal_on_null();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
