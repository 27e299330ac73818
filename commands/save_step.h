// The one "save under a typed name" step of every save: a data file, an
// HPGL plot, the product file. The prompt and the messages are each
// save's own texts; a failure is told as that text, then the
// system's reason in one form (console::print_reason).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"

namespace commands {

// The full paths of the files a command wrote, in the order written (where
// a listing went, for the printer), for the word on what was written.
using SavedFiles = std::vector<std::string>;

// An absolute form of a path, for a note of what was written.
std::string full_path(const std::string& path);

// What one kind of save says and does.
struct SaveTexts {
    std::string prompt;                    // printed before each reading of the name
    console::InputFrom from = console::InputFrom::input_mode;  // where the name and the keys come from
    bool ask_again = false;                // a failure or a name too long asks again; an empty name discards
    bool ask_overwrite = false;            // the overwrite question for an existing file
    bool name_in_reason = false;           // the messages name no file: the reason line does
    int attempts = 1;                      // tries at a file that cannot be opened
    const char* open_failed = "";          // %s takes the shown name where the text has one
    const char* write_failed = "";
    const char* key_line = nullptr;        // printed after a failure's reason, before the key
    bool key_after_open_failure = true;    // the data files ask again at once instead
    void (*before_prompt)() = nullptr;     // e.g. discard typed-ahead keys
    void (*after_prompt)() = nullptr;
};

// What became of writing one named file.
enum class SaveOutcome { written, declined, open_failed, write_failed };

// Writes `contents` to `path` (the overwrite question first where the texts
// ask it), telling a failure.
SaveOutcome write_named_file(const SaveTexts& texts, const std::string& path, std::string_view contents);

// Asks for a name and writes what `contents` makes (once a name stands)
// under it, as the texts say: the full path written, or none (discarded,
// declined or failed).
std::optional<std::string> save_under_typed_name(const SaveTexts& texts,
                                                 const std::function<std::string()>& contents);

}  // namespace commands
