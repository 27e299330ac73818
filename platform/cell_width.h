// How many terminal cells a character takes, the same in every locale: the
// program sets none, and a terminal lays out UTF-8 the same way whatever
// the program's locale is.
#pragma once

namespace platform {

// 0 for combining marks and other zero-width characters, 2 for wide
// (East Asian wide and fullwidth characters, most emoji), else 1. Control
// characters count one cell: they are shown as '?'.
int char_cells(char32_t c);

}  // namespace platform
