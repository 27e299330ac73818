// Libraries loaded when a feature first needs them, not at start-up:
// libpng for the chart snapshots, libsndfile for sound files. A run that
// uses neither (nearly every run) does not pay for loading and relocating
// them and the libraries they bring; the package depends on them all the
// same.
#pragma once

#include <dlfcn.h>

namespace platform {

// The library of that shared-object name ("libpng16.so.16"), loaded and
// kept for the rest of the run (it is never closed); nullptr when it cannot
// be loaded.
inline void* load_shared_library(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }

// The library's function `name` into `function`; false where it has none.
template <class Function>
bool find_function(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The table of a library's functions that `bind(library, table)` fills
// with find_function, made on the first call for each table type and kept;
// nullptr when the library or one of its functions is missing.
template <class Table, class Bind>
const Table* load_functions(const char* library_name, Bind bind) {
    static const Table* const loaded = [&]() -> const Table* {
        void* library = load_shared_library(library_name);
        if (library == nullptr) return nullptr;
        static Table table;
        return bind(library, table) ? &table : nullptr;
    }();
    return loaded;
}

}  // namespace platform
