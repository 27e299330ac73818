/*
 * Checks how terminal bytes become key and mouse events in a KeyDecoder. The helpers feed bytes,
 * let time pass or end the input, and give back just the events of that call as text, while the
 * decoder carries unfinished sequences from one call to the next. Time is the decoder's own clock,
 * moved by hand, so no test sleeps. A table of complete sequences runs twice, in one piece and
 * byte by byte; the tests after it cover the Escape timeout, split and slow input, and overlong
 * garbage.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using platform::InputEvent;
using platform::KeyDecoder;

// Events as text: key codes as numbers, a mouse report as "M<b,x,y>" or
// "m<b,x,y>", separated by blanks.
std::string describe(const std::vector<InputEvent>& events) {
    // A special key comes as two key events, 0 and then its code, so Up reads "0 72" while a typed
    // 'H' is a plain "72".
    std::string text;
    for (const InputEvent& event : events) {
        if (!text.empty()) text += ' ';
        if (event.kind == InputEvent::Kind::key) {
            text += std::to_string(event.code);
        } else {
            text += event.mouse.release ? "m<" : "M<";
            text += std::to_string(event.mouse.button_code) + ',' +
                    std::to_string(event.mouse.column) + ',' + std::to_string(event.mouse.row) + '>';
        }
    }
    return text;
}

// Does not move the clock, so bytes fed in one or several calls arrive at the same instant unless
// pause comes between. The cast keeps bytes from 0x80 up positive where char is signed: \xe9 must
// give 233.
std::string feed(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<InputEvent> out;
    for (char c : bytes) platform::decoder_feed(decoder, static_cast<unsigned char>(c), out);
    return describe(out);
}

// Time passing on the decoder's clock without a byte.
std::string pause(KeyDecoder& decoder, long long ms) {
    std::vector<InputEvent> out;
    // decoder_advance takes a point in time, not a duration, so the pause is added to the
    // decoder's present time.
    platform::decoder_advance(decoder, decoder.now_ms + ms, out);
    return describe(out);
}

std::string end_of_input(KeyDecoder& decoder) {
    std::vector<InputEvent> out;
    platform::decoder_end(decoder, out);
    return describe(out);
}

struct Case {
    const char* name;
    std::string bytes;
    std::string events;
};

// Sequences that are complete but unknown give "0 0", while malformed mouse reports give nothing.
// The letter put after many of them shows that the whole sequence was consumed and the decoder
// reads plain keys again. The nul case is built with std::string(1, '\0') because a plain literal
// would end at its first zero byte.
const std::vector<Case> complete_cases = {
    {"letters", "aZ 9", "97 90 32 57"},
    {"high byte", "\xe9", "233"},
    {"carriage return", "\r", "13"},
    {"line feed", "\n", "13"},
    {"delete", "\x7f", "8"},
    {"ctrl h", "\b", "8"},
    {"tab and ctrl c", "\t\x03", "9 3"},
    {"nul is ctrl at", std::string(1, '\0') + "x", "0 3 120"},
    {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "0 72 0 80 0 77 0 75"},
    {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "0 72 0 80 0 77 0 75"},
    {"ctrl arrow", "\x1b[1;5A", "0 72"},
    {"shift right", "\x1b[1;2C", "0 77"},
    {"csi home end", "\x1b[H\x1b[F", "0 71 0 79"},
    {"ss3 home end", "\x1bOH\x1bOF", "0 71 0 79"},
    {"tilde home", "\x1b[1~\x1b[7~", "0 71 0 71"},
    {"tilde end", "\x1b[4~\x1b[8~", "0 79 0 79"},
    {"insert delete", "\x1b[2~\x1b[3~", "0 82 0 83"},
    {"ctrl delete", "\x1b[3;5~", "0 83"},
    {"page keys", "\x1b[5~\x1b[6~", "0 73 0 81"},
    {"ss3 f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "0 59 0 60 0 61 0 62"},
    {"csi f1-f5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "0 59 0 60 0 61 0 62 0 63"},
    {"csi f6-f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "0 64 0 65 0 66 0 67 0 68"},
    {"linux console f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "0 59 0 60 0 61 0 62 0 63"},
    {"modified f1", "\x1b[1;2P", "0 59"},
    {"f11 unknown", "\x1b[23~x", "0 0 120"},
    {"unknown letter", "\x1b[Zx", "0 0 120"},
    {"unknown ss3", "\x1bOxy", "0 0 121"},
    {"private reply", "\x1b[?1;2cq", "0 0 113"},
    {"alt letter", "\x1bx", "27 120"},
    {"escape then enter", "\x1b\r", "27 13"},
    {"escape escape arrow", "\x1b\x1b[A", "27 0 72"},
    {"sequence cut by control byte", "\x1b[1\ra", "13 97"},
    {"mouse press", "\x1b[<0;10;5M", "M<0,10,5>"},
    {"mouse release", "\x1b[<2;80;24m", "m<2,80,24>"},
    {"mouse motion", "\x1b[<35;1;1M", "M<35,1,1>"},
    {"mouse between keys", "a\x1b[<0;3;4Mb\x1b[A\x1b[<0;3;4m", "97 M<0,3,4> 98 0 72 m<0,3,4>"},
    {"mouse missing field", "\x1b[<0;10Mx", "120"},
    {"mouse empty field", "\x1b[<0;;5Mx", "120"},
    {"mouse extra field", "\x1b[<0;1;2;3Mx", "120"},
    {"mouse bad digit", "\x1b[<0;1a;5Mx", "120"},
    {"mouse zero column", "\x1b[<0;0;5Mx", "120"},
    {"mouse huge number", "\x1b[<0;123456;5Mx", "120"},
    {"mouse no fields", "\x1b[<Mx", "120"},
    {"mouse cut by new report", "\x1b[<0;1\x1b[<0;2;3M", "M<0,2,3>"},
    {"mouse cut by enter", "\x1b[<0;1\r", "13"},
    {"legacy mouse consumed", "\x1b[M !!x", "120"},
};

class CompleteSequence : public ::testing::TestWithParam<Case> {};

TEST_P(CompleteSequence, DecodesAndLeavesNothingPending) {
    const Case& c = GetParam();
    KeyDecoder decoder;
    EXPECT_EQ(feed(decoder, c.bytes), c.events);
    EXPECT_FALSE(platform::decoder_pending(decoder));
    // -1 means that no timeout is running, so a caller has nothing to wait for but input.
    EXPECT_EQ(platform::decoder_wait_ms(decoder), -1);
    EXPECT_EQ(end_of_input(decoder), "");
}

// Bytes arriving one read at a time, with the decoder asked after each.
TEST_P(CompleteSequence, SameEventsOneByteAtATime) {
    const Case& c = GetParam();
    KeyDecoder decoder;
    std::string all;
    for (char byte : c.bytes) {
        std::string part = feed(decoder, std::string(1, byte));
        if (!part.empty()) all += (all.empty() ? "" : " ") + part;
    }
    EXPECT_EQ(all, c.events);
}

INSTANTIATE_TEST_SUITE_P(KeyDecoder, CompleteSequence, ::testing::ValuesIn(complete_cases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "csi
                             // f1-f5" becomes csi_f1_f5. Two cases whose names differ only in such
                             // replaced characters would clash.
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(KeyDecoder, LoneEscapeIsTheKeyAfterItsTime) {
    KeyDecoder decoder;
    EXPECT_EQ(platform::decoder_wait_ms(decoder), -1);
    EXPECT_EQ(feed(decoder, "\x1b"), "");
    EXPECT_TRUE(platform::decoder_pending(decoder));
    EXPECT_EQ(platform::decoder_wait_ms(decoder), platform::escape_timeout_ms);
    // The limit itself counts as expired: one millisecond short gives nothing, and the last one
    // turns the Escape into the key 27.
    EXPECT_EQ(pause(decoder, platform::escape_timeout_ms - 1), "");
    EXPECT_EQ(platform::decoder_wait_ms(decoder), 1);
    EXPECT_EQ(pause(decoder, 1), "27");
    EXPECT_FALSE(platform::decoder_pending(decoder));
    EXPECT_EQ(platform::decoder_wait_ms(decoder), -1);
    // The Escape has already been given out as a key, so '[' is now the typed character 91 and
    // begins no sequence.
    EXPECT_EQ(feed(decoder, "["), "91");
    // Within a second, as a curses program takes it, and a clock that
    // goes back (another start) changes nothing.
    EXPECT_LE(platform::escape_timeout_ms, 1000);
    EXPECT_EQ(feed(decoder, "\x1b"), "");
    std::vector<InputEvent> out;
    platform::decoder_advance(decoder, decoder.now_ms - 5000, out);
    EXPECT_EQ(describe(out), "");
    EXPECT_EQ(pause(decoder, platform::escape_timeout_ms), "27");
    // At the end of the input an Escape is the key at once.
    EXPECT_EQ(feed(decoder, "\x1b"), "");
    EXPECT_EQ(end_of_input(decoder), "27");
}

TEST(KeyDecoder, SplitSequenceWaitsForItsEnd) {
    KeyDecoder decoder;
    EXPECT_EQ(feed(decoder, "\x1b["), "");
    EXPECT_TRUE(platform::decoder_pending(decoder));
    EXPECT_EQ(feed(decoder, "1;5"), "");
    EXPECT_EQ(feed(decoder, "B"), "0 80");
    EXPECT_EQ(feed(decoder, "\x1b[<0;1"), "");
    // The column number itself is split here: the 1 from the previous call and this 2 must join to
    // 12.
    EXPECT_EQ(feed(decoder, "2;7"), "");
    EXPECT_EQ(feed(decoder, "M"), "M<0,12,7>");
}

// Bytes that trickle in over a slow link, a pause between every two of
// them: each sequence still gives its key or report, never typed text.
TEST(KeyDecoder, SlowBytesStillMakeTheirSequence) {
    const Case sequences[] = {
        {"left arrow", "\x1b[D", "0 75"},
        {"ss3 up", "\x1bOA", "0 72"},
        {"ctrl right", "\x1b[1;5C", "0 77"},
        {"f5", "\x1b[15~", "0 63"},
        {"linux console f1", "\x1b[[A", "0 59"},
        {"mouse motion", "\x1b[<35;70;20M", "M<35,70,20>"},
        {"unknown", "\x1b[?1;2c", "0 0"},
        {"between letters", "o1\x1b[Dx", "111 49 0 75 120"},
    };
    // The pause also falls between Escape and the byte after it, so escape_timeout_ms must be
    // above 500 for these cases to pass; with the upper bound checked earlier it has to lie above
    // 500 and at most 1000.
    for (long long pause_ms : {50, 100, 500}) {
        for (const Case& c : sequences) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(pause_ms) + " ms between bytes");
            KeyDecoder decoder;
            std::string all;
            auto add = [&all](const std::string& part) {
                if (!part.empty()) all += (all.empty() ? "" : " ") + part;
            };
            for (char byte : c.bytes) {
                add(pause(decoder, pause_ms));
                add(feed(decoder, std::string(1, byte)));
            }
            // One more pause after the last byte brings out a key that a leftover timer would
            // still add.
            add(pause(decoder, pause_ms));
            EXPECT_EQ(all, c.events);
            EXPECT_FALSE(platform::decoder_pending(decoder));
        }
    }
}

// Once Escape and '[' or 'O' have come, no pause cuts the sequence: its
// rest is taken whenever it comes. A control byte still ends it, and the
// end of the input drops it.
TEST(KeyDecoder, NoPauseCutsABegunSequence) {
    struct Split {
        const char* start;
        const char* rest;
        const char* events;
    };
    const Split splits[] = {
        {"\x1b[", "D", "0 75"},
        {"\x1bO", "P", "0 59"},
        {"\x1b[1;", "5A", "0 72"},
        {"\x1b[<0;5", ";9M", "M<0,5,9>"},
        {"\x1b[M!", "!!", ""},
        {"\x1b[<0;5", "\r", "13"},
    };
    for (const Split& c : splits) {
        SCOPED_TRACE(c.start);
        KeyDecoder decoder;
        EXPECT_EQ(feed(decoder, c.start), "");
        // Only a lone Escape runs against the clock; after the second byte there is no timeout
        // left, and the hour below confirms it.
        EXPECT_EQ(platform::decoder_wait_ms(decoder), -1);
        EXPECT_EQ(pause(decoder, 3'600'000), "");
        EXPECT_TRUE(platform::decoder_pending(decoder));
        EXPECT_EQ(feed(decoder, c.rest), c.events);
        EXPECT_FALSE(platform::decoder_pending(decoder));

        // The same decoder begins the sequence again, this time to have it cut off by the end of
        // the input, which gives no event.
        EXPECT_EQ(feed(decoder, c.start), "");
        EXPECT_EQ(end_of_input(decoder), "");
        EXPECT_FALSE(platform::decoder_pending(decoder));
    }
}

TEST(KeyDecoder, GarbageCannotGrowThePendingBuffer) {
    KeyDecoder decoder;
    std::string report = "\x1b[<0;" + std::string(1000, '1') + ";5M";
    EXPECT_EQ(feed(decoder, report), "");
    // The 'z' bytes do not end a mouse report, so it is still open here and must stay within 32
    // stored bytes; the M below closes it, and it is dropped.
    EXPECT_EQ(feed(decoder, "\x1b[<" + std::string(1000, 'z')), "");
    EXPECT_LE(decoder.pending.size(), 32u);
    EXPECT_EQ(feed(decoder, "M"), "");
    // Cutting off the extra zeros and reading on would make this Home, "0 71". An overlong
    // sequence has to count as unknown instead, and likewise the 'A' below must not become Up, "0
    // 72".
    EXPECT_EQ(feed(decoder, "\x1b[" + std::string(1000, '0') + "1~"), "0 0");
    EXPECT_EQ(feed(decoder, "\x1b[" + std::string(1000, ';')), "");
    EXPECT_LE(decoder.pending.size(), 32u);
    EXPECT_EQ(feed(decoder, "A"), "0 0");
    EXPECT_EQ(feed(decoder, "\x1b[<1;2;3M"), "M<1,2,3>");
}

}  // namespace
