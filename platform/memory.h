// Large blocks of memory made ready faster.
#pragma once

#include <cstddef>

namespace platform {

// Asks the kernel to back the whole 2 MB pages inside a block not yet
// touched with huge pages, so that its first use takes one fault per 2 MB
// instead of one per 4 KB (a data set of 2^22 points takes 16000 fewer).
// Only advice: the contents and the block's use do not change.
void advise_huge_pages(void* block, std::size_t bytes);

}  // namespace platform
