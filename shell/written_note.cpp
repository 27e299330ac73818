/*
 * Words the note from the paths a command wrote: they are split into saved files and the listing,
 * each kind is phrased by its own helper, and the two phrases are joined, the saved files first.
 * With neither kind present the note stays empty.
 */
#include "shell/written_note.h"

#include <cstddef>

namespace shell {
namespace {

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string listing_words(const std::string& destination) {
    // The bar is dropped from the words: "|lpr" gives "sent to lpr".
    if (!destination.empty() && destination[0] == '|') return "sent to " + destination.substr(1);
    return "added to " + destination;
}

}  // namespace

std::string written_note(const std::vector<std::string>& written, const std::string& listing_destination) {
    std::vector<std::string> saved;
    bool listing = false;
    for (const std::string& path : written) {
        if (path == listing_destination) {
            // A flag and not a count: a listing written twice is mentioned once.
            listing = true;
        } else {
            saved.push_back(path);
        }
    }
    std::string note;
    if (!saved.empty()) note = "Saved " + listed(saved);
    if (listing) note += note.empty() ? "Listing " + listing_words(listing_destination)
                                      : "; listing " + listing_words(listing_destination);
    return note;
}

}  // namespace shell
