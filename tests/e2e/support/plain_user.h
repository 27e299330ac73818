// Two users for the tests of shared directories and other users' files.
// The tests run as root, where permissions stop nothing: the program is run
// as a plain user, created here when missing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/script_runner.h"
#include "support/temp_dir.h"

namespace e2e {

struct PlainUser {
    uid_t uid;
    gid_t gid;
};

// The user of that name, created when missing (several tests may ask at
// once); empty when there is none and none could be made.
std::optional<PlainUser> plain_user(const std::string& name);

// Running korvane as a plain user needs root (to make the users) and
// setpriv; under CI=true a machine without them fails the test.
bool can_run_as_plain_user();

// korvane run as `user` on a keystroke script.
ScriptResult run_as(const PlainUser& user, const TempDir& dir, const std::string& keys, EnvAdditions env = {});
// korvane run as `user` with `arguments` after the program's name.
ScriptResult run_command_as(const PlainUser& user, const TempDir& dir, const std::vector<std::string>& arguments);

// Gives the file (or the link itself) to `owner`, with `mode` unless it is a link.
void give(const std::filesystem::path& path, const PlainUser& owner, mode_t mode);

}  // namespace e2e
