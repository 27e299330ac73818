// The status of a path itself, a symbolic link not followed; the test fails
// where the path names nothing.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace testsupport {

inline struct stat status_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

}  // namespace testsupport
