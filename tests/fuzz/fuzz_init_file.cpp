// The initialization file's one formatted read of six values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    shell::parse_options(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
