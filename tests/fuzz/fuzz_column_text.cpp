// The import of columns of numbers in text: any bytes, with the first byte
// choosing the options; an import either refuses with a message or gives
// between one point and the limit, every one finite. The content test that
// tells a data file from a column reads the same bytes and takes none. The
// rows read in blocks (small ones, on threads) give the row reader's result.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "datafile/column_text.h"
#include "datafile/input_kind.h"
#include "datafile/number_stream.h"
#include "support/fuzzed_import_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    datafile::ImportOptions options = testsupport::fuzzed_import_options(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    datafile::TextStream stream = datafile::stream_over_text(text);
    datafile::input_kind(stream);
    if (stream.consumed != 0) std::abort();
    options.blocks_after = std::numeric_limits<std::size_t>::max();
    const datafile::Imported imported = datafile::parse_column_text(text, options);
    options.blocks_after = 0;
    options.block_bytes = 1 + size % 61;
    options.jobs = 1 + (size & 3);
    const datafile::Imported in_blocks = datafile::parse_column_text(text, options);
    if (in_blocks.error != imported.error || in_blocks.notices != imported.notices ||
        in_blocks.values.size() != imported.values.size() ||
        (!imported.values.empty() &&
         std::memcmp(in_blocks.values.data(), imported.values.data(), imported.values.size() * sizeof(double)) != 0)) {
        std::abort();
    }
    if (imported.error.empty() == imported.values.empty()) std::abort();
    if (imported.values.size() > options.point_limit) std::abort();
    for (double value : imported.values) {
        if (!std::isfinite(value)) std::abort();
    }
    return 0;
}
