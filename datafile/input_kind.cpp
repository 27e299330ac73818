#include "datafile/input_kind.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "datafile/number_stream.h"
#include "datafile/number_text.h"

namespace datafile {

namespace {

// Bytes looked at to tell a sound file from text.
constexpr std::size_t sniffed_bytes = 4096;

bool starts_with(TextStream& stream, std::string_view bytes, std::size_t at = 0) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (stream_peek(stream, at + i) != static_cast<unsigned char>(bytes[i])) return false;
    }
    return true;
}

// Sound files begin with a magic word, and every format libsndfile reads
// has zero bytes in its header; text has neither.
bool looks_binary(TextStream& stream) {
    constexpr std::array<std::string_view, 8> magic = {"RIFF", "RIFX", "RF64", "FORM", "fLaC", "OggS", ".snd", "caff"};
    for (std::string_view word : magic) {
        if (starts_with(stream, word)) return true;
    }
    for (std::size_t i = 0; i < sniffed_bytes; ++i) {
        const int c = stream_peek(stream, i);
        if (c < 0) return false;
        if (c == 0) return true;
    }
    return false;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The blank-separated words of the line from `at`, which is moved past its
// line end; false at the end of the text, or of the window: a line the
// window does not hold whole is no line of a data file. A word too long
// for any number is kept as one that is none.
bool next_line_words(TextStream& stream, std::size_t& at, std::vector<std::string>& words) {
    constexpr std::size_t longest_word = 512;
    words.clear();
    if (at >= stream_window || stream_peek(stream, at) < 0) return false;
    std::string word;
    const auto end_word = [&] {
        if (!word.empty()) words.push_back(word.size() > longest_word ? "?" : word);
        word.clear();
    };
    for (int c;; ++at) {
        if (at >= stream_window) {
            words = {"?"};
            return true;
        }
        if ((c = stream_peek(stream, at)) < 0) break;
        if (c == '\n') {
            ++at;
            break;
        }
        if (is_blank(c)) end_word();
        else if (word.size() <= longest_word) word += static_cast<char>(c);
    }
    end_word();
    return true;
}

bool is_number(const std::string& word) {
    std::size_t position = 0;
    double value = 0.0;
    return read_number(word, position, value) && position == word.size();
}

// A whole count: an optional sign, then digits, of any size. One of 0, below
// 0 or too large is still a data file's header, which the reader refuses
// with the count named.
bool is_count(const std::string& word) {
    std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    }
    return true;
}

}  // namespace

InputKind input_kind(TextStream& stream) {
    if (looks_binary(stream)) return InputKind::sound;
    std::size_t at = starts_with(stream, "\xEF\xBB\xBF") ? 3 : 0;
    std::vector<std::string> words;
    if (!next_line_words(stream, at, words)) return InputKind::columns;
    if (words.size() != 3 || !is_count(words[0]) || !is_number(words[1]) || !is_number(words[2])) {
        return InputKind::columns;
    }
    while (next_line_words(stream, at, words)) {
        if (words.empty()) continue;
        return words.size() == 1 && is_number(words[0]) ? InputKind::data_file : InputKind::columns;
    }
    return InputKind::data_file;  // the header alone: its values are zero-filled
}

std::size_t numbers_left(TextStream& stream) {
    std::size_t count = 0;
    for (double value = 0.0; stream_read_number(stream, value);) ++count;
    return count;
}

}  // namespace datafile
