#include "support/requirements.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace testsupport {

namespace {

// GTEST_SKIP and GTEST_FAIL return from the function they stand in; here
// that is this helper, and the result recorded stops the test's body when
// it comes from SetUp.
void skip(const std::string& reason) { GTEST_SKIP() << reason; }

void fail(const std::string& reason) { GTEST_FAIL() << reason; }

}  // namespace

bool running_under_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

bool have_program(const std::filesystem::path& program) {
    if (::access(program.c_str(), X_OK) == 0) return true;
    const std::string missing = program.string() + " is not installed";
    if (running_under_ci()) {
        fail(missing + " (CI=true: tools/packages should have installed it)");
    } else {
        skip(missing);
    }
    return false;
}

bool machine_allows(bool allowed, const std::string& reason) {
    if (!allowed) skip(reason);
    return allowed;
}

}  // namespace testsupport
