/*
 * Finds or creates the accounts that tests run korvane as, and starts it under them through
 * setpriv. plain_user yields the ids, as_user turns them into a command line, and the two run
 * functions put that into an ordinary korvane script, keeping its directory and environment. give
 * sets up files with the owner and mode a test needs.
 */
#include "support/plain_user.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "support/korvane.h"
#include "support/requirements.h"

namespace e2e {

namespace fs = std::filesystem;

std::optional<PlainUser> plain_user(const std::string& name) {
    if (::getpwnam(name.c_str()) == nullptr && ::geteuid() == 0) {
        // Several tests may ask at once: one creates, under a lock.
        const std::string command = "flock /tmp/korvane-test-users.lock sh -c 'id -u " + name +
                                    " >/dev/null 2>&1 || useradd -M -N -s /usr/sbin/nologin " +
                                    name + "' >/dev/null 2>&1";
        // Whether it worked shows below, in the user's entry.
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    const passwd* entry = ::getpwnam(name.c_str());
    if (entry == nullptr) return std::nullopt;
    return PlainUser{entry->pw_uid, entry->pw_gid};
}

bool can_run_as_plain_user() {
    return testsupport::have_root("needs root to create the plain users it runs korvane as") &&
           testsupport::have_program("/usr/bin/setpriv");
}

namespace {

std::vector<std::string> as_user(const PlainUser& user) {
    // The program comes last so that run_command_as can append its arguments. Clearing the groups
    // keeps the caller's supplementary groups from granting access.
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
            "--clear-groups", KORVANE_BINARY};
}

}  // namespace

ScriptResult run_as(const PlainUser& user, const TempDir& dir, const std::string& keys, EnvAdditions env) {
    ScriptOptions script = korvane_script(dir, keys, std::move(env));
    script.argv = as_user(user);
    return run_script(script);
}

ScriptResult run_command_as(const PlainUser& user, const TempDir& dir, const std::vector<std::string>& arguments) {
    ScriptOptions script = korvane_script(dir, {});
    script.argv = as_user(user);
    script.argv.insert(script.argv.end(), arguments.begin(), arguments.end());
    return run_script(script);
}

void give(const fs::path& path, const PlainUser& owner, mode_t mode) {
    // The owner is set before the mode, because changing the owner can clear set-id bits. A failed
    // assertion leaves only this function; the caller goes on.
    ASSERT_EQ(::lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
    // chmod follows a link and would change its target.
    if (!fs::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

}  // namespace e2e
