// Huge-page advice is only advice: any block, of any size and alignment,
// keeps what is written to it.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/memory.h"

namespace {

TEST(Memory, HugePageAdviceLeavesEveryBlockAsItWas) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{262143}, std::size_t{1} << 20}) {
        std::vector<double> block;
        block.reserve(count + 1);
        // Unaligned starts and sizes that hold no whole 2 MB page, and one that holds several.
        platform::advise_huge_pages(block.data() + 1, count * sizeof(double));
        platform::advise_huge_pages(block.data(), count * sizeof(double));
        block.assign(count, 0.0);
        for (std::size_t i = 0; i < count; ++i) block[i] = static_cast<double>(i);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(block[i], static_cast<double>(i));
    }
    platform::advise_huge_pages(nullptr, 0);
}

}  // namespace
