#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/file_handle.h"
#include "platform/utf8.h"

namespace platform {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// One step over a character: a whole UTF-8 sequence, or one stray byte.
std::size_t step(std::string_view text, std::size_t at) {
    std::size_t length = utf8_char_length(text, at);
    return length == 0 ? 1 : length;
}

// The same character (case-folded) at pattern[p] and name[n]; its length
// in `length`. A whole character matches only a whole one: a stray byte of a
// cut sequence is a character of its own.
bool same_char(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n,
               std::size_t& length) {
    length = step(pattern, p);
    if (step(name, n) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (fold(pattern[p + i]) != fold(name[n + i])) return false;
    }
    return true;
}

// '*' and '?' and every other character over whole characters of the name,
// so that the positions tried always lie between characters. Then the
// single backtrack point is enough: a later '*' supersedes an earlier one.
bool match_plain(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t star_p = std::string_view::npos, star_n = 0;
    std::size_t length = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = ++p;
            star_n = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += step(name, n);
        } else if (p < pattern.size() && same_char(pattern, p, name, n, length)) {
            p += length;
            n += length;
        } else if (star_p != std::string_view::npos) {
            p = star_p;
            star_n += step(name, star_n);
            n = star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool is_regular_file(int dir_fd, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    // Follows a symbolic link: a link to a regular file is listed.
    return fstatat(dir_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (match_plain(pattern, name)) return true;
    // "NAME.*" also fits "NAME": a name without a dot has an empty extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return match_plain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

std::string expand_home(const std::string& directory) {
    if (directory != "~" && directory.rfind("~/", 0) != 0) return directory;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return directory;
    return std::string(home) + directory.substr(1);
}

std::vector<std::string> list_files(const std::string& directory, std::string_view pattern,
                                    std::size_t max_names) {
    std::vector<std::string> names;
    DirectoryStream dir(opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) return names;
    int dir_fd = dirfd(dir.get());
    while (names.size() < max_names) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) break;
        std::string_view name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!wildcard_match(pattern, name)) continue;
        if (!is_regular_file(dir_fd, *entry)) continue;
        names.emplace_back(name);
    }
    return names;
}

}  // namespace platform
