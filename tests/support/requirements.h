// What a test needs of the machine it runs on. A test that cannot run here
// records why and returns:
//
//     if (!testsupport::have_program("/usr/bin/groff")) return;
//
// A missing program is a missing install step (tools/packages names every
// program the tests call), so under CI=true it fails the test instead of
// skipping it, and so does a run without root: a green CI run never hides
// a test that did not run.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Whether CI=true is set, as CI services set it.
bool running_under_ci();

// Whether the program is installed; if not, the test is skipped (failed
// under CI=true) with a message naming it. In SetUp it stops the test too.
bool have_program(const std::filesystem::path& program);

// Whether the test runs as root; if not, it is skipped (failed under
// CI=true, which runs as root since it installs the packages) with the
// reason.
bool have_root(const std::string& reason);

// Whether the machine allows the test, for what no set-up provides (a
// processor feature); if not, the test is skipped with the reason.
bool machine_allows(bool allowed, const std::string& reason);

}  // namespace testsupport
