// Start-up loads only the C library and its maths library: libpng is
// loaded when the first snapshot is written and libsndfile when a sound
// file is read (the snapshot and import tests show that they then are). The dynamic linker's own report (LD_DEBUG=libs) says which
// libraries a run opened.
#include <gtest/gtest.h>

#include "support/script_runner.h"

namespace {

TEST(LibraryLoading, StartUpOpensNeitherLibpngNorLibsndfile) {
    e2e::ScriptOptions options;
    options.argv = {KORVANE_BINARY, "--version"};
    options.env = {{"LD_DEBUG", "libs"}};
    const e2e::ScriptResult r = e2e::run_script(options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << "the linker's report is missing:\n" << r.err;
    EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("libz"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("libsndfile"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("libFLAC"), std::string::npos) << r.err;
}

}  // namespace
