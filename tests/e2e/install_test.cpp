// The program as it is installed: by cmake --install under any prefix, and
// as the Debian package cpack makes, checked as Debian's own tools check a
// package (dpkg-deb, readelf, groff, lintian).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/korvane.h"
#include "support/requirements.h"
#include "support/text_count.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::contains;
using testsupport::have_program;

constexpr std::chrono::milliseconds tool_timeout{240000};

// What a tool prints on standard output; the test fails where it fails.
std::string output_of(const std::vector<std::string>& argv, const std::string& input = {}) {
    ScriptResult r = run_script(ScriptOptions{.input = input, .argv = argv, .timeout = tool_timeout});
    EXPECT_EQ(r.status, 0) << argv[0] << " failed: " << r.err;
    return r.out;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A file compressed as Debian wants it, gzip -9n: no name and no time in
// the header (flags and time 0) and the extra flag of the best compression.
void expect_gzip_9n(const fs::path& file) {
    const std::string bytes = read_file(file);
    ASSERT_GE(bytes.size(), 10u) << file;
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << "not gzip: " << file;
    EXPECT_EQ(bytes[3], '\0') << "a name or other flags in " << file;
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp in " << file;
    EXPECT_EQ(bytes[8], '\x02') << "not the best compression: " << file;
}

std::string gunzip(const fs::path& file) { return output_of({"/bin/gzip", "-dc", file.string()}); }

// The manual page, which must be well-formed roff (groff has nothing to
// warn about), as a reader sees it, with lines long enough that no path is
// broken.
std::string rendered_manual_page(const fs::path& page_gz) {
    const std::string roff = gunzip(page_gz);
    ScriptResult check = run_script(ScriptOptions{
        .input = roff, .argv = {"/usr/bin/groff", "-man", "-t", "-ww", "-z"}, .timeout = tool_timeout});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    return output_of({"/usr/bin/groff", "-man", "-t", "-Tascii", "-P-c", "-P-b", "-P-u", "-rLL=300n"}, roff);
}

// cmake --install of the test build into `prefix`.
testing::AssertionResult install_into(const fs::path& prefix) {
    ScriptResult installed = run_script(ScriptOptions{
        .argv = {KORVANE_CMAKE_COMMAND, "--install", KORVANE_BUILD_DIR, "--prefix", prefix.string()},
        .timeout = tool_timeout});
    if (installed.status == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << installed.out << installed.err;
}

// cmake --install into a fresh prefix: the program, its manual page, its
// initialization file, the sample data and the documentation; the installed
// program starts in an empty directory and quits on one key.
TEST(Installed, StartsInAnEmptyDirectory) {
    TempDir prefix;
    TempDir empty;
    ASSERT_TRUE(install_into(prefix.path));
    for (const char* file : {"bin/korvane", "share/man/man1/korvane.1.gz", "share/korvane/korvane.cnf",
                             "share/doc/korvane/examples/sine.dat", "share/doc/korvane/examples/short100.dat",
                             "share/doc/korvane/copyright", "share/doc/korvane/changelog.gz",
                             "share/bash-completion/completions/korvane"})
        EXPECT_TRUE(fs::is_regular_file(prefix.path / file)) << file;
    EXPECT_EQ(read_file(prefix.path / "share/korvane/korvane.cnf"), read_file(source_path("korvane.cnf")));

    ScriptResult r = run_script(ScriptOptions{
        .input = "a", .argv = {(prefix.path / "bin/korvane").string()}, .working_directory = empty.path.string(),
        .env = {{"KORVANE_MOUSE", "off"}}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("MAIN MENU"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(empty.path));
}

// The installed manual page is compressed with gzip -9n and names the place
// of the examples under the prefix it was installed under.
TEST(Installed, ManualPageNamesTheExamplesOfItsPrefix) {
    if (!have_program("/usr/bin/groff")) return;
    TempDir prefix;
    ASSERT_TRUE(install_into(prefix.path));
    const fs::path page = prefix.path / "share/man/man1/korvane.1.gz";
    expect_gzip_9n(page);
    const std::string text = rendered_manual_page(page);
    const std::string examples = (prefix.path / "share/doc/korvane/examples").string();
    EXPECT_TRUE(contains(text, "installed in " + examples + ";")) << text;
    EXPECT_FALSE(contains(text, "/usr/share/doc")) << text;
}

// cpack -G DEB into `out`: the path of the korvane_<version>_<arch>.deb made.
fs::path make_package(const fs::path& out) {
    ScriptResult packed = run_script(ScriptOptions{
        .argv = {KORVANE_CPACK_COMMAND, "-G", "DEB", "--config", std::string(KORVANE_BUILD_DIR) + "/CPackConfig.cmake",
                 "-B", out.string()},
        .timeout = tool_timeout});
    EXPECT_EQ(packed.status, 0) << packed.out << packed.err;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().filename().string().starts_with("korvane_" KORVANE_VERSION "_") &&
            entry.path().extension() == ".deb")
            return entry.path();
    ADD_FAILURE() << "no korvane_" KORVANE_VERSION "_<arch>.deb made";
    return {};
}

bool have_package_tools() {
    return have_program("/usr/bin/dpkg-deb") && have_program("/usr/bin/file") && have_program("/usr/bin/readelf");
}

// Every member belongs to root, directories are rwxr-xr-x, the program
// rwxr-xr-x and every other file rw-r--r--; the program's files are there.
void expect_contents_and_modes(const std::string& listing) {
    std::set<std::string> names;
    for (const std::string& line : lines_of(listing)) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, name;
        fields >> mode >> owner >> size >> date >> time >> name;
        names.insert(name);
        EXPECT_EQ(owner, "root/root") << line;
        if (name.ends_with("/")) {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
        } else {
            EXPECT_EQ(mode, name == "./usr/bin/korvane" ? "-rwxr-xr-x" : "-rw-r--r--") << line;
        }
    }
    std::vector<std::string> expected = {"./usr/bin/korvane", "./usr/share/man/man1/korvane.1.gz",
                                         "./etc/korvane.cnf", "./usr/share/doc/korvane/copyright",
                                         "./usr/share/doc/korvane/changelog.gz",
                                         "./usr/share/bash-completion/completions/korvane"};
    for (const auto& example : fs::directory_iterator(source_path("examples")))
        if (example.path().extension() == ".dat")
            expected.push_back("./usr/share/doc/korvane/examples/" + example.path().filename().string());
    for (const std::string& file : expected) EXPECT_EQ(names.count(file), 1u) << file << "\n" << listing;
}

// The package names in a Depends field, "libc6 (>= 2.36), libpng16-16 (>= 1.6.2-1)".
std::set<std::string> package_names(const std::string& depends) {
    std::set<std::string> names;
    std::string alternatives = depends;
    for (char& c : alternatives)
        if (c == '|') c = ',';
    std::istringstream in(alternatives);
    for (std::string entry; std::getline(in, entry, ',');) {
        const std::vector<std::string> words = words_of(entry);
        if (!words.empty()) names.insert(words.front());
    }
    return names;
}

// The Debian packages that hold the shared libraries the program links,
// which are what dpkg-shlibdeps may name.
std::set<std::string> library_packages(const fs::path& program) {
    std::set<std::string> packages;
    const std::string dynamic = output_of({"/usr/bin/readelf", "-dW", program.string()});
    for (const std::string& line : lines_of(dynamic)) {
        if (!contains(line, "(NEEDED)") || !contains(line, "[")) continue;
        const std::string library = line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1);
        ScriptResult owners = run_script(ScriptOptions{.argv = {"/usr/bin/dpkg-query", "-S", "*/" + library}});
        for (const std::string& line : lines_of(owners.out)) {
            std::istringstream list(line.substr(0, line.find(": ")));
            for (std::string owner; std::getline(list >> std::ws, owner, ',');)
                packages.insert(owner.substr(0, owner.find(':')));
        }
    }
    return packages;
}

// libc6 and libpng16-16 always; any other package only for a library the
// program links (a library another feature brings, found by dpkg-shlibdeps).
// libpng, libsndfile, cairo and FreeType are loaded when a snapshot is
// written, a sound file read or a picture drawn, so the program does not
// link them and dpkg-shlibdeps cannot see them: the package names them
// itself, with the pictures' font.
void expect_depends(const std::string& depends, const fs::path& program) {
    const std::set<std::string> names = package_names(depends);
    const std::set<std::string> loaded_at_run_time = {"libpng16-16", "libsndfile1", "libcairo2", "libfreetype6",
                                                      "fonts-dejavu-core"};
    EXPECT_EQ(names.count("libc6"), 1u) << depends;
    for (const std::string& name : loaded_at_run_time) EXPECT_EQ(names.count(name), 1u) << depends;
    const std::set<std::string> linked = library_packages(program);
    for (const std::string& name : names) {
        if (loaded_at_run_time.count(name) != 0) continue;
        EXPECT_EQ(linked.count(name), 1u) << name << " holds no library the program links: " << depends;
    }
}

// The machine-readable copyright file holds LICENSE: its holder on the
// Copyright line and its text, one space before each line and " ." for a
// blank one, under "License: Expat".
void expect_copyright_from_license(const std::string& copyright) {
    EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright;
    const std::string license = read_file(source_path("LICENSE"));
    const std::string notice = "Copyright (c) ";
    const std::size_t notice_at = license.find(notice);
    ASSERT_NE(notice_at, std::string::npos) << "no copyright notice in LICENSE";
    const std::size_t notice_end = license.find('\n', notice_at);
    const std::string holder = license.substr(notice_at + notice.size(), notice_end - notice_at - notice.size());
    EXPECT_TRUE(contains(copyright, "\nFiles: *\nCopyright: " + holder + "\nLicense: Expat\n")) << copyright;

    std::string text_in_copyright;
    const std::size_t start = copyright.find("License: Expat\n");
    for (const std::string& line : lines_of(copyright.substr(start + 15))) {
        if (!line.starts_with(" ")) break;
        text_in_copyright += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    std::string text = license.substr(notice_end);
    text.erase(0, text.find_first_not_of('\n'));
    EXPECT_EQ(text_in_copyright, text);
}

// The program as packaged: stripped, with nothing lintian calls unneeded,
// and still the program.
void expect_stripped_program(const fs::path& program) {
    const std::string sections = output_of({"/usr/bin/readelf", "-SW", program.string()});
    for (const char* section : {".symtab", ".debug_", ".comment", " .note "})
        EXPECT_FALSE(contains(sections, section)) << section << "\n" << sections;
    EXPECT_EQ(output_of({program.string(), "--version"}), "korvane " KORVANE_VERSION "\n");
}

// cpack -G DEB: the package holds the program, the manual page, the
// examples, the copyright file and the changelog, with Debian's modes, and
// /etc/korvane.cnf as a conffile; it depends on libpng and the C library.
TEST(Package, HoldsTheProgramItsFilesAndAConffile) {
    if (!have_package_tools()) return;
    TempDir out;
    const fs::path deb = make_package(out.path);
    ASSERT_FALSE(deb.empty());
    expect_contents_and_modes(output_of({"/usr/bin/dpkg-deb", "-c", deb.string()}));
    EXPECT_EQ(output_of({"/usr/bin/dpkg-deb", "-I", deb.string(), "conffiles"}), "/etc/korvane.cnf\n");

    TempDir unpacked;
    output_of({"/usr/bin/dpkg-deb", "-x", deb.string(), unpacked.path.string()});
    const fs::path program = unpacked.path / "usr/bin/korvane";
    expect_depends(output_of({"/usr/bin/dpkg-deb", "-f", deb.string(), "Depends"}), program);
    expect_stripped_program(program);

    const fs::path doc = unpacked.path / "usr/share/doc/korvane";
    expect_copyright_from_license(read_file(doc / "copyright"));
    expect_gzip_9n(doc / "changelog.gz");
    EXPECT_TRUE(gunzip(doc / "changelog.gz").starts_with("korvane (" KORVANE_VERSION ") "))
        << "the changelog's first entry is not this version's";
    expect_gzip_9n(unpacked.path / "usr/share/man/man1/korvane.1.gz");
    if (!have_program("/usr/bin/groff")) return;
    EXPECT_TRUE(contains(rendered_manual_page(unpacked.path / "usr/share/man/man1/korvane.1.gz"),
                         "installed in /usr/share/doc/korvane/examples;"));
}

// Debian's own checker accepts the package: no error and no warning at its
// default level.
TEST(Package, LintianFindsNoErrorOrWarning) {
    if (!have_package_tools() || !have_program("/usr/bin/lintian")) return;
    TempDir out;
    const fs::path deb = make_package(out.path);
    ASSERT_FALSE(deb.empty());
    ScriptResult r = run_script(
        ScriptOptions{.argv = {"/usr/bin/lintian", "--no-cfg", "--fail-on", "error,warning", deb.string()},
                      .timeout = tool_timeout});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& line : lines_of(r.out))
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

#if KORVANE_HARDENED
// The first line of `text` that holds `marker`, or "".
std::string line_with(const std::string& text, const std::string& marker) {
    for (const std::string& line : lines_of(text))
        if (contains(line, marker)) return line;
    return {};
}

// The program is built as Debian builds its programs: a position-independent
// executable, its relocations bound at start-up and read-only after
// (BIND_NOW, GNU_RELRO), stack canaries and, where the build optimizes, the
// C library's checked calls (the _chk forms of printf and the like).
void expect_hardened(const fs::path& program) {
    const std::vector<std::string> type =
        words_of(line_with(output_of({"/usr/bin/readelf", "-hW", program.string()}), "Type:"));
    EXPECT_TRUE(type.size() >= 2 && type[1] == "DYN") << "not a position-independent executable";
    const std::string dynamic = output_of({"/usr/bin/readelf", "-dW", program.string()});
    const std::string flags_1 = line_with(dynamic, "(FLAGS_1)") + " ";
    EXPECT_TRUE(contains(flags_1, " PIE ")) << dynamic;
    EXPECT_TRUE(contains(flags_1, " NOW ") || contains(dynamic, "BIND_NOW")) << dynamic;
    EXPECT_TRUE(contains(output_of({"/usr/bin/readelf", "-lW", program.string()}), "GNU_RELRO"));

    const std::string symbols = output_of({"/usr/bin/readelf", "--dyn-syms", "-W", program.string()});
    std::set<std::string> checked_calls;
    for (const std::string& line : lines_of(symbols)) {
        const std::vector<std::string> words = words_of(line);
        if (words.size() < 8) continue;
        const std::string name = words[7].substr(0, words[7].find('@'));
        if (name.starts_with("__") && name.ends_with("_chk")) checked_calls.insert(name);
    }
    if (KORVANE_FORTIFIED) {
        EXPECT_FALSE(checked_calls.empty()) << "no fortified calls:\n" << symbols;
    }
    EXPECT_TRUE(contains(symbols, " __stack_chk_fail@")) << "no stack canaries";
}

TEST(ProgramFile, IsHardenedLikeADebianBinary) {
    if (!have_program("/usr/bin/readelf")) return;
    expect_hardened(KORVANE_BINARY);
}
#endif

}  // namespace
}  // namespace e2e
