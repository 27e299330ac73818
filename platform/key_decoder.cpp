#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace platform {

namespace {

constexpr unsigned char esc = 0x1b;

// No sequence we know is longer; garbage beyond this is not kept.
constexpr std::size_t pending_limit = 32;
// Stored as the last pending byte once a sequence ran past the limit, so
// that it ends as an unknown (or malformed) sequence whatever follows. A
// control byte can never be part of a sequence otherwise.
constexpr char overflow_mark = 0x18;

void emit_key(std::vector<InputEvent>& out, std::int16_t code) {
    InputEvent event;
    event.code = code;
    out.push_back(event);
}

void emit_extended(std::vector<InputEvent>& out, std::int16_t scan_code) {
    emit_key(out, 0);
    emit_key(out, scan_code);
}

void emit_plain(std::vector<InputEvent>& out, unsigned char byte) {
    if (byte == '\r' || byte == '\n') {
        emit_key(out, 13);
    } else if (byte == 127 || byte == 8) {
        emit_key(out, 8);
    } else if (byte == 0) {
        // Ctrl+@ is 0 and 3 on a PC; a bare 0 would swallow the next key
        // as its scan code.
        emit_extended(out, 3);
    } else {
        emit_key(out, byte);
    }
}

bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool is_parameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3f; }
bool is_intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2f; }

// A decimal field of at most five digits; anything else is malformed.
std::optional<int> parse_number(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The first parameter of a CSI sequence ("" counts as 1, as terminals do).
std::optional<int> first_parameter(std::string_view params) {
    std::string_view field = params.substr(0, params.find(';'));
    if (field.empty()) return 1;
    return parse_number(field);
}

std::int16_t letter_key(unsigned char final_byte) {
    switch (final_byte) {
    case 'A': return scan::up;
    case 'B': return scan::down;
    case 'C': return scan::right;
    case 'D': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'P': return scan::f1;
    case 'Q': return scan::f1 + 1;
    case 'R': return scan::f1 + 2;
    case 'S': return scan::f1 + 3;
    default: return 0;
    }
}

std::int16_t tilde_key(int number) {
    switch (number) {
    case 1: case 7: return scan::home;
    case 4: case 8: return scan::end;
    case 2: return scan::insert;
    case 3: return scan::del;
    case 5: return scan::page_up;
    case 6: return scan::page_down;
    default: break;
    }
    if (number >= 11 && number <= 15) return static_cast<std::int16_t>(scan::f1 + number - 11);
    if (number >= 17 && number <= 21) return static_cast<std::int16_t>(scan::f1 + 5 + number - 17);
    return 0;
}

// Parameters may only be digits and ';' for a key; a private marker
// ('?', '>', '<', '=') or an intermediate byte makes it something else.
bool plain_parameters(std::string_view params) {
    for (char c : params) {
        if (!(c == ';' || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// ESC [ params final, or ESC O params final: the scan code, 0 if unknown.
std::int16_t sequence_key(char introducer, std::string_view params, unsigned char final_byte) {
    if (!plain_parameters(params)) return 0;
    if (final_byte == '~') {
        if (introducer != '[') return 0;
        std::optional<int> number = first_parameter(params);
        return number ? tilde_key(*number) : 0;
    }
    return letter_key(final_byte);
}

// "b;x;y" of an SGR report; nullopt unless it is exactly three numbers
// with coordinates from 1.
std::optional<MouseReport> parse_mouse(std::string_view fields, bool release) {
    std::array<int, 3> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::size_t end = fields.find(';');
        if ((end == std::string_view::npos) != (i == values.size() - 1)) return std::nullopt;
        std::optional<int> value = parse_number(fields.substr(0, end));
        if (!value) return std::nullopt;
        values[i] = *value;
        fields = end == std::string_view::npos ? std::string_view{} : fields.substr(end + 1);
    }
    if (values[1] < 1 || values[2] < 1) return std::nullopt;
    MouseReport report;
    report.button_code = values[0];
    report.column = values[1];
    report.row = values[2];
    report.release = release;
    return report;
}

void append_bounded(std::string& pending, unsigned char byte) {
    if (pending.size() < pending_limit) {
        pending.push_back(static_cast<char>(byte));
    } else {
        pending.back() = overflow_mark;
    }
}

void feed_idle(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out) {
    if (byte == esc) {
        decoder.pending.assign(1, static_cast<char>(esc));
        decoder.escape_since_ms = decoder.now_ms;
    } else {
        emit_plain(out, byte);
    }
}

// An SGR mouse report, after ESC [ <. Everything up to 'M' or 'm' belongs
// to the report, so a broken one never leaks digits as keys; a control
// byte (a new ESC among them) ends a broken report early.
void feed_mouse(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out) {
    if (byte < 0x20) {
        decoder.pending.clear();
        feed_idle(decoder, byte, out);
        return;
    }
    if (byte == 'M' || byte == 'm') {
        std::string_view fields(decoder.pending);
        fields.remove_prefix(3);
        std::optional<MouseReport> report = parse_mouse(fields, byte == 'm');
        decoder.pending.clear();
        if (report) {
            InputEvent event;
            event.kind = InputEvent::Kind::mouse;
            event.mouse = *report;
            out.push_back(event);
        }
        return;
    }
    append_bounded(decoder.pending, byte);
}

// ESC [ or ESC O and what followed.
void feed_sequence(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out) {
    std::string& pending = decoder.pending;
    const char introducer = pending[1];
    if (introducer == '[' && pending.size() >= 3 && pending[2] == '<') {
        feed_mouse(decoder, byte, out);
        return;
    }
    // ESC [ M and three raw bytes: a legacy mouse report, consumed.
    if (introducer == '[' && pending.size() >= 3 && pending[2] == 'M') {
        pending.push_back(static_cast<char>(byte));
        if (pending.size() == 6) pending.clear();
        return;
    }
    // ESC [ [ A .. E: F1-F5 on the Linux console.
    if (introducer == '[' && pending.size() == 3 && pending[2] == '[') {
        pending.clear();
        if (byte >= 'A' && byte <= 'E') {
            emit_extended(out, static_cast<std::int16_t>(scan::f1 + byte - 'A'));
        } else if (is_final(byte)) {
            emit_extended(out, 0);
        } else {
            feed_idle(decoder, byte, out);
        }
        return;
    }
    if (introducer == '[' && pending.size() == 2 && (byte == '[' || byte == 'M')) {
        pending.push_back(static_cast<char>(byte));
        return;
    }
    if (is_parameter(byte) || is_intermediate(byte)) {
        append_bounded(pending, byte);
        return;
    }
    if (is_final(byte)) {
        std::string params = pending.substr(2);
        pending.clear();
        emit_extended(out, sequence_key(introducer, params, byte));
        return;
    }
    // A control byte (or a byte above 0x7e) cuts the sequence: the part
    // already read is dropped and the byte counts on its own.
    pending.clear();
    feed_idle(decoder, byte, out);
}

bool lone_escape(const KeyDecoder& decoder) { return decoder.pending.size() == 1; }

}  // namespace

void decoder_feed(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out) {
    std::string& pending = decoder.pending;
    if (pending.empty()) {
        feed_idle(decoder, byte, out);
    } else if (pending.size() == 1) {
        if (byte == '[' || byte == 'O') {
            pending.push_back(static_cast<char>(byte));
        } else {
            // Escape and a byte that starts no sequence: two keys.
            pending.clear();
            emit_key(out, 27);
            feed_idle(decoder, byte, out);
        }
    } else {
        feed_sequence(decoder, byte, out);
    }
}

void decoder_advance(KeyDecoder& decoder, long long now_ms, std::vector<InputEvent>& out) {
    decoder.now_ms = std::max(decoder.now_ms, now_ms);
    if (lone_escape(decoder) && decoder_wait_ms(decoder) == 0) {
        decoder.pending.clear();
        emit_key(out, 27);
    }
}

int decoder_wait_ms(const KeyDecoder& decoder) {
    if (!lone_escape(decoder)) return -1;
    const long long waited = decoder.now_ms - decoder.escape_since_ms;
    return static_cast<int>(std::max(0LL, escape_timeout_ms - waited));
}

void decoder_end(KeyDecoder& decoder, std::vector<InputEvent>& out) {
    if (lone_escape(decoder)) emit_key(out, 27);
    decoder.pending.clear();
}

bool decoder_pending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

}  // namespace platform
