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

// Bytes of an escape sequence not yet complete.
struct KeyDecoder {
    std::string pending;
};

// Feeds one byte; appends the events it completes to `out`. Plain bytes
// become their code (CR and LF 13, DEL and ^H 8); a known escape sequence
// becomes 0 and its scan code; an unknown one is consumed whole and gives
// 0 and 0; a mouse report gives a mouse event and never a key.
void decoder_feed(KeyDecoder& decoder, unsigned char byte, std::vector<InputEvent>& out);

// An Escape not followed by more bytes within this time is the key itself
// (a terminal sends the bytes of a sequence together).
constexpr int escape_timeout_ms = 30;

// Tells the decoder that escape_timeout_ms passed without a byte: a lone
// Escape becomes the key 27; an incomplete sequence is dropped.
void decoder_timeout(KeyDecoder& decoder, std::vector<InputEvent>& out);

// True while the decoder holds the start of a sequence.
bool decoder_pending(const KeyDecoder& decoder);

}  // namespace platform
