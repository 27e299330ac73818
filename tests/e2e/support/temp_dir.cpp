/*
 * Puts files into a test's temporary directory and reads files back as whole strings.
 * make_work_dir ties the helpers together: it writes korvane.cnf first, then passes each
 * source-tree path through source_path and copy_into. A file that cannot be opened or copied
 * raises an exception.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::filesystem::path write_file(const TempDir& dir, const std::string& name, const std::string& text) {
    std::filesystem::path target = dir.path / name;
    std::ofstream file(target, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::filesystem::path copy_into(const TempDir& dir, const std::filesystem::path& source, const std::string& name) {
    std::filesystem::path target = dir.path / (name.empty() ? source.filename().string() : name);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    // An empty file sets failbit on text here, but str() still returns the empty string.
    text << file.rdbuf();
    return text.str();
}

std::filesystem::path source_path(const std::string& relative) {
    return std::filesystem::path(KORVANE_SOURCE_DIR) / relative;
}

TempDir make_work_dir(const std::string& cnf_text, const std::vector<std::string>& source_files) {
    TempDir dir;
    write_file(dir, "korvane.cnf", cnf_text);
    // No name is passed, so "examples/sine.dat" lands as plain "sine.dat" at the top of the
    // directory.
    for (const auto& file : source_files) copy_into(dir, source_path(file));
    return dir;
}

std::vector<std::string> examples(std::vector<std::string> names) {
    for (std::string& name : names) name = "examples/" + name;
    return names;
}

}  // namespace e2e
