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

// Skips the test, or under CI=true fails it, saying what CI should have
// provided.
void skip_or_fail(const std::string& reason, const std::string& what_ci_provides) {
    if (running_under_ci()) {
        fail(reason + " (CI=true: " + what_ci_provides + ")");
    } else {
        skip(reason);
    }
}

}  // namespace

bool running_under_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

bool have_program(const std::filesystem::path& program) {
    if (::access(program.c_str(), X_OK) == 0) return true;
    skip_or_fail(program.string() + " is not installed", "tools/packages should have installed it");
    return false;
}

bool have_root(const std::string& reason) {
    if (::geteuid() == 0) return true;
    skip_or_fail(reason, "CI runs as root");
    return false;
}

bool machine_allows(bool allowed, const std::string& reason) {
    if (!allowed) skip(reason);
    return allowed;
}

}  // namespace testsupport
