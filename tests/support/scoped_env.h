// Sets (or, for nullptr, unsets) an environment variable while it lives and
// puts the old setting back when it goes.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

struct ScopedEnv {
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had) {
            ::setenv(name, saved.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    const char* name;
    std::string saved;
    bool had = false;
};

}  // namespace testsupport
