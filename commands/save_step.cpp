/*
 * Takes a typed name to a written file, with SaveTexts deciding each message, retry and question.
 * save_under_typed_name reads the name, has the contents made and hands both to write_named_file,
 * which asks about overwriting, tries the write and tells a failure. The SaveOutcome it returns
 * decides whether the loop ends or asks for another name.
 */
#include "commands/save_step.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console/prompts.h"
#include "console/typed_line.h"
#include "datafile/data_file.h"
#include "platform/directory.h"
#include "platform/safe_file.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace commands {
namespace {

void print_with_name(const char* format, const std::string& shown) {
    // Each message takes the name once, or not at all.
    platform::print(format, shown.c_str());
}

// The failure's own message, its reason and, where the texts have it,
// the key line and a key.
void tell_failure(const SaveTexts& texts, const char* message, const std::string& path, int error,
                  bool wait) {
    const std::string shown = platform::printable_name(path);
    print_with_name(message, shown);
    // A name that is empty or too long has no system reason.
    if (!path.empty()) {
        const std::string reason = platform::file_error_text(error);
        // With name_in_reason the line reads "a.dat: " and then the reason; otherwise the reason
        // stands alone.
        console::print_reason(texts.name_in_reason ? shown + ": " + reason : reason);
    }
    // Without the wait the key line is left out too, since no key would answer it.
    if (!wait) return;
    if (texts.key_line != nullptr) platform::print("%s", texts.key_line);
    console::wait_key(texts.from);
}

// True only when the question was put and the answer was not 'Y'. A new file, or a save that does
// not ask, goes straight on to the write.
bool declined_overwrite(const SaveTexts& texts, const std::string& path) {
    if (!texts.ask_overwrite || !datafile::file_exists(path)) return false;
    platform::print("WARNING!  You already have a filespec named %s.\n", platform::printable_name(path).c_str());
    platform::print("If you continue, that file will be overwritten.  Do you want to continue (y/N)?\n");
    const std::int16_t answer = console::ask_choice('N', 'Y');
    platform::clear_screen();
    return answer != 'Y';
}

// Only a file that cannot be opened is tried again; success or a later write error ends the loop
// at once. With attempts at 3, two failed opens still leave one try, and the last result is the
// one reported. attempts must be at least 1, or no file is tried.
platform::SafeWriteResult write_with_attempts(const SaveTexts& texts, const std::string& path,
                                              std::string_view contents) {
    platform::SafeWriteResult result;
    for (int attempt = 0; attempt < texts.attempts; ++attempt) {
        result = platform::replace_file(path, contents);
        if (!result.open_failed) break;
    }
    return result;
}

// The name typed at the prompt: nullopt when it was too long for a path
// (it is not cut).
std::optional<std::string> read_name(const SaveTexts& texts) {
    if (texts.before_prompt != nullptr) texts.before_prompt();
    platform::print("%s", texts.prompt.c_str());
    if (texts.after_prompt != nullptr) texts.after_prompt();
    return console::read_path_line(platform::max_path_bytes, "name", texts.from);
}

}  // namespace

// The path is tidied as text, without following links: "x/../a.dat" in /data gives /data/a.dat. If
// no absolute form can be made, the path comes back as given.
std::string full_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    return absolute.lexically_normal().string();
}

SaveOutcome write_named_file(const SaveTexts& texts, const std::string& path, std::string_view contents) {
    if (declined_overwrite(texts, path)) return SaveOutcome::declined;
    const platform::SafeWriteResult result = write_with_attempts(texts, path, contents);
    if (result.ok) return SaveOutcome::written;
    if (result.open_failed) {
        tell_failure(texts, texts.open_failed, path, result.error, texts.key_after_open_failure);
        return SaveOutcome::open_failed;
    }
    tell_failure(texts, texts.write_failed, path, result.error, true);
    return SaveOutcome::write_failed;
}

std::optional<std::string> save_under_typed_name(const SaveTexts& texts,
                                                 const std::function<std::string()>& contents) {
    // Kept outside the loop so that contents() runs at most once: a second name after a failure
    // gets the same bytes, and a discarded save never makes them.
    std::optional<std::string> made;
    for (;;) {
        const std::optional<std::string> name = read_name(texts);
        if (texts.ask_again) {
            if (!name) continue;
            if (name->empty()) return std::nullopt;
        }
        const std::string path = name ? platform::expand_home(*name) : std::string();
        if (path.empty()) {
            // Once-only saves take a missing name as a name that cannot be opened.
            tell_failure(texts, texts.open_failed, path, ENOENT, true);
            return std::nullopt;
        }
        if (!made) made = contents();
        const SaveOutcome outcome = write_named_file(texts, path, *made);
        if (outcome == SaveOutcome::written) return full_path(path);
        // Declining the overwrite ends the save even where ask_again is set; only a failed open or
        // write leads back to the prompt.
        if (outcome == SaveOutcome::declined || !texts.ask_again) return std::nullopt;
    }
}

}  // namespace commands
