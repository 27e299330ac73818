/*
 * Checks the sentence that tells the user which files were saved and where a listing went, from
 * the list of written names and the listing's destination.
 */
#include "shell/written_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NoteCase {
    std::vector<std::string> written;
    // A written name equal to this is reported as a listing, not as a saved file; a leading '|'
    // makes it a command, shown without the bar as "sent to".
    std::string destination;
    std::string note;
};

TEST(WrittenNote, NamesWhatWasWritten) {
    const std::string prn = "/home/u/lab/korvane.prn";
    const NoteCase cases[] = {
        {{}, prn, ""},
        {{"/home/u/lab/amp.dat"}, prn, "Saved /home/u/lab/amp.dat"},
        {{"/home/u/lab/amp.dat", "/home/u/lab/phase.dat"}, prn,
         "Saved /home/u/lab/amp.dat and /home/u/lab/phase.dat"},
        {{"/a", "/b", "/c"}, prn, "Saved /a, /b and /c"},
        {{prn}, prn, "Listing added to /home/u/lab/korvane.prn"},
        {{"|lpr -P lab"}, "|lpr -P lab", "Listing sent to lpr -P lab"},
        {{"/home/u/corr.dat", prn}, prn, "Saved /home/u/corr.dat; listing added to /home/u/lab/korvane.prn"},
    };
    for (const NoteCase& c : cases) EXPECT_EQ(shell::written_note(c.written, c.destination), c.note);
}

}  // namespace
