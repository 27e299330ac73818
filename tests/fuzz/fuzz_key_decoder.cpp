// The key and mouse-report decoder: any bytes, with pauses anywhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says after which of every eight bytes a long pause comes.
    const std::uint8_t timeouts = data[0];
    platform::KeyDecoder decoder;
    std::vector<platform::InputEvent> events;
    for (std::size_t i = 1; i < size; ++i) {
        platform::decoder_feed(decoder, data[i], events);
        if ((timeouts >> (i % 8)) & 1) {
            platform::decoder_advance(decoder, decoder.now_ms + platform::escape_timeout_ms, events);
            if (decoder.pending.size() == 1) std::abort();  // a lone Escape has become the key
        }
        if (decoder.pending.size() > 64) std::abort();  // the pending bytes stay bounded
    }
    platform::decoder_end(decoder, events);
    if (platform::decoder_pending(decoder)) std::abort();
    for (const platform::InputEvent& event : events) {
        if (event.kind == platform::InputEvent::Kind::key && (event.code < 0 || event.code > 255)) std::abort();
    }
    return 0;
}
