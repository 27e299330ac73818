// A pure decoder from terminal bytes (and the passing of time) to PC key
// codes and xterm SGR mouse reports. It never reads a descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// PC scan codes of the extended keys.
namespace scan {
constexpr std::int16_t up = 72, down = 80, left = 75, right = 77;
constexpr std::int16_t home = 71, end = 79, page_up = 73, page_down = 81;
constexpr std::int16_t insert = 82, del = 83, f1 = 59, f10 = 68;
}  // namespace scan

// One SGR mouse report: ESC [ < b ; x ; y M (press or motion) or m (release).
struct MouseReport {
    int button_code = 0;  // the b field as sent (low bits button, 32 motion, 64 wheel)
    int column = 0;       // 1-based
    int row = 0;          // 1-based
    bool release = false; // 'm' final byte
};

struct InputEvent {
    enum class Kind { key, mouse };
    Kind kind = Kind::key;
    std::int16_t code = 0;  // key code for Kind::key
    MouseReport mouse;      // for Kind::mouse
};

// Bytes of an escape sequence not yet complete, and the decoder's clock (in
// milliseconds, from any start), which only the caller moves on.
struct KeyDecoder {
    std::string pending;
    long long now_ms = 0;
    long long escape_since_ms = 0;  // when a lone Escape came
};

// Feeds one byte, arrived at the decoder's present time; appends the events
// it completes to `out`. Plain bytes become their code (CR and LF 13, DEL
// and ^H 8); a known escape sequence becomes 0 and its scan code; an unknown
// one is consumed whole and gives 0 and 0; a mouse report gives a mouse
// event and never a key.
void decoder_feed(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out);

// An Escape not followed by more bytes within this time is the key itself.
// A sequence that has begun (Escape and '[' or 'O') never runs out of time:
// its bytes are taken however slowly they come over a slow link, until its
// final byte or a control byte ends it, so no part of it is ever typed. The
// time is long enough for a sequence split right after its Escape, as
// curses programs wait.
constexpr int escape_timeout_ms = 1000;

// Moves the decoder's clock on to now_ms: a lone Escape that has waited
// escape_timeout_ms becomes the key 27.
void decoder_advance(KeyDecoder& decoder, long long now_ms, std::vector<InputEvent>& out);

// How long from the decoder's present time until decoder_advance would
// decide something: -1 when nothing waits on the clock.
int decoder_wait_ms(const KeyDecoder& decoder);

// The input ended: a lone Escape becomes the key 27; an incomplete
// sequence is dropped.
void decoder_end(KeyDecoder& decoder, std::vector<InputEvent>& out);

// True while the decoder holds the start of a sequence.
bool decoder_pending(const KeyDecoder& decoder);

}  // namespace platform
