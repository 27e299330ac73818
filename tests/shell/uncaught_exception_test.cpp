// An exception nothing else caught ends the program as a failed allocation
// does: a message, status 255, never an abort.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/menus.h"
#include "support/console_script.h"

namespace {

template <typename Thrown>
std::pair<int, std::string> end_by(Thrown thrown) {
    testsupport::ConsoleScript script("");
    const std::optional<int> status = testsupport::exit_status_of([&] {
        try {
            throw thrown;
        } catch (...) {
            shell::end_on_uncaught_exception();
        }
    });
    return {status.value_or(-1), script.output()};
}

TEST(UncaughtException, EndsWithTheMemoryMessageOrTheErrorsText) {
    const std::string memory = "Error allocating memory.  Program aborting.\n";
    EXPECT_EQ(end_by(std::bad_alloc()), std::make_pair(255, memory));
    // What a vector says when asked for more than any heap holds.
    std::pair<int, std::string> too_long(-1, "");
    try {
        std::vector<double> huge;
        huge.reserve(huge.max_size() + 1);
    } catch (const std::length_error& error) {
        too_long = end_by(error);
    }
    EXPECT_EQ(too_long, std::make_pair(255, memory));
    EXPECT_EQ(end_by(std::runtime_error("odd")),
              std::make_pair(255, std::string("Unexpected error (odd).  Program aborting.\n")));
    EXPECT_EQ(end_by(42), std::make_pair(255, std::string("Unexpected error.  Program aborting.\n")));
}

}  // namespace
