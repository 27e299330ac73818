// The line a menu shows after a command about what it wrote.
#pragma once

#include <string>
#include <vector>

namespace shell {

// "Saved /a/amp.dat and /a/phase.dat", "Listing added to /a/korvane.prn",
// "Listing sent to lpr", or both kinds joined: "Saved /a/c.dat; listing
// added to /a/korvane.prn". `written` holds full paths in the order
// written; an entry equal to `listing_destination` (the printer's full
// path, or "|command") is a listing. Empty when nothing was written.
std::string written_note(const std::vector<std::string>& written, const std::string& listing_destination);

}  // namespace shell
