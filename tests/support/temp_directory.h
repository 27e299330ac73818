// A fresh directory for one test, <prefix>-XXXXXX in the system's
// temporary directory, removed with everything in it when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct TempDir {
    explicit TempDir(const std::string& prefix = "korvane-test");
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir& operator=(TempDir&&) = delete;

    std::filesystem::path path;
};

}  // namespace testsupport
