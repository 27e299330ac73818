// Imports from files: sound files this test writes with libsndfile itself
// from known samples, which must come back as the library scales them
// (k / 32768 for 16 bits, k / 2^23 for 24 bits, floats as they are); text
// files told from sound by their first bytes; and the refusals.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/column_text.h"
#include "datafile/data_import.h"
#include "datafile/number_stream.h"
#include "support/imported_notices.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using datafile::ImportOptions;
using datafile::Imported;
using testsupport::has_notice;

// Selects both the encoding write_sound uses and the scale of the values it expects back.
enum class Samples { pcm16, pcm24, float32 };

// Frames of `channels` interleaved samples; sample i of channel c is
// (i * 37 + c * 1000) % 20001 - 10000 in units of the format's step.
std::vector<int> integer_samples(std::size_t frames, int channels) {
    std::vector<int> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // The sum is made unsigned and cast to int before 10000 is taken off, so the result
            // can be negative. Channel 0 starts -10000, -9963, and channel 1 starts at -9000, so a
            // mixed-up channel would show. Values stay within -10000 to 10000 and fit 16 bits.
            samples.push_back(static_cast<int>((i * 37 + static_cast<std::size_t>(c) * 1000) % 20001) - 10000);
        }
    }
    return samples;
}

// Writes a sound file with libsndfile; the values each sample must import as.
std::vector<double> write_sound(const fs::path& path, int major, Samples kind, int channels, std::size_t frames,
                                int rate = 8000) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // The container and the sample encoding are separate parts of one format number, joined by the
    // bitwise or.
    info.format = major | (kind == Samples::pcm16   ? SF_FORMAT_PCM_16
                           : kind == Samples::pcm24 ? SF_FORMAT_PCM_24
                                                    : SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // the null handle is caught here. The caller then gets an empty list.
    if (file == nullptr) return {};
    const std::vector<int> steps = integer_samples(frames, channels);
    std::vector<double> expected;
    // The sf_writef calls count frames, not single samples; each frame takes one value per channel
    // from the buffer.
    const auto count = static_cast<sf_count_t>(frames);
    if (kind == Samples::pcm16) {
        std::vector<short> data(steps.begin(), steps.end());
        EXPECT_EQ(sf_writef_short(file, data.data(), count), count);
        for (int k : steps) expected.push_back(k / 32768.0);
    } else if (kind == Samples::pcm24) {
        // 24-bit samples are the top three bytes of an int.
        std::vector<int> data;
        // The factor 256 moves the value into the top three bytes and leaves the lowest one zero,
        // so nothing is lost. The factor 83 takes it beyond 16 bits: 10000 becomes 830000, and
        // 212480000 after the shift, which still fits an int.
        for (int k : steps) data.push_back(k * 256 * 83);
        EXPECT_EQ(sf_writef_int(file, data.data(), count), count);
        for (int k : steps) expected.push_back(k * 83 / 8388608.0);
    } else {
        std::vector<float> data;
        for (int k : steps) data.push_back(static_cast<float>(k) / 12345.0f);
        EXPECT_EQ(sf_writef_float(file, data.data(), count), count);
        // Expected values come from the rounded floats, not from the division done in double.
        // Widening a float to double is exact, so the import can be compared with plain equality.
        for (float f : data) expected.push_back(f);
    }
    // Closing finishes the file, so it has to happen before the test imports it.
    sf_close(file);
    return expected;
}

// Channels are numbered from 1, and both arguments must be at least 1: channel 0 would wrap the
// start index, and a step of 0 would not advance. Channel 2 of 2 takes places 1, 3, 5 and so on.
std::vector<double> channel_of(const std::vector<double>& interleaved, int channels, int channel) {
    std::vector<double> values;
    for (std::size_t i = static_cast<std::size_t>(channel - 1); i < interleaved.size(); i += static_cast<std::size_t>(channels)) {
        values.push_back(interleaved[i]);
    }
    return values;
}

// Takes a std::string so that zero bytes can be written, given a string built with an explicit
// length. Binary mode keeps "\r\n" unchanged.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SoundImport, SamplesComeBackAsTheLibraryScalesThem) {
    // major is the container, kind the encoding inside it, and channel the one to import, counted
    // from 1.
    struct Case {
        const char* name;
        const char* file;
        int major;
        Samples kind;
        int channels;
        int channel;
    };
    const std::vector<Case> cases = {
        {"WAV, 16-bit PCM", "a.wav", SF_FORMAT_WAV, Samples::pcm16, 1, 1},
        {"WAV, 24-bit PCM", "b.wav", SF_FORMAT_WAV, Samples::pcm24, 1, 1},
        {"WAV, 32-bit float", "c.wav", SF_FORMAT_WAV, Samples::float32, 1, 1},
        {"WAV, stereo, left", "d.wav", SF_FORMAT_WAV, Samples::pcm16, 2, 1},
        {"WAV, stereo, right", "e.wav", SF_FORMAT_WAV, Samples::pcm16, 2, 2},
        {"AIFF, 24-bit PCM", "f.aiff", SF_FORMAT_AIFF, Samples::pcm24, 1, 1},
        {"FLAC, 16-bit", "g.flac", SF_FORMAT_FLAC, Samples::pcm16, 2, 2},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path / c.file;
        const std::vector<double> written = write_sound(path, c.major, c.kind, c.channels, 1000);
        ImportOptions options;
        options.channel = c.channel;
        const Imported imported = datafile::import_file(path, options);
        // An empty error means success. The test stops here otherwise, as the values and the
        // interval would mean nothing.
        ASSERT_EQ(imported.error, "");
        // The integer scales are powers of two, so the divisions are exact and no tolerance is
        // needed.
        EXPECT_EQ(imported.values, channel_of(written, c.channels, c.channel));
        ASSERT_TRUE(imported.interval.has_value());
        EXPECT_EQ(*imported.interval, 1.0 / 8000);
        EXPECT_TRUE(has_notice(imported, "sample rate 8000 Hz: sampling interval 0.000125 s"));
    }
}

TEST(SoundImport, TheNoticeNamesTheFormatAndTheChannel) {
    testsupport::TempDir dir;
    write_sound(dir.path / "s.wav", SF_FORMAT_WAV, Samples::pcm16, 2, 10, 44100);
    const Imported imported = datafile::import_file(dir.path / "s.wav", {});
    ASSERT_EQ(imported.error, "");
    EXPECT_TRUE(has_notice(imported, "WAV (Microsoft), Signed 16 bit PCM, 2 channels: took channel 1"))
        << imported.notices.front();
    EXPECT_TRUE(has_notice(imported, "sample rate 44100 Hz: sampling interval 2.2675736961451248e-05 s"));
}

TEST(SoundImport, ARangeOfFramesAndTheLimit) {
    testsupport::TempDir dir;
    const fs::path path = dir.path / "long.wav";
    const std::vector<double> written = write_sound(path, SF_FORMAT_WAV, Samples::pcm16, 1, 10000);

    // With no range given, all 10000 frames are asked for, and the import refuses them instead of
    // cutting the list at 4096.
    Imported imported = datafile::import_file(path, {});
    EXPECT_EQ(imported.error,
              "the file holds 10000 points; at most 4096 can be imported: take a range with --from and --count");
    EXPECT_TRUE(imported.values.empty());

    ImportOptions range;
    // Frames are counted from 0, so this asks for 5000 to 9095, exactly the limit of 4096.
    range.from = 5000;
    range.count = 4096;
    imported = datafile::import_file(path, range);
    ASSERT_EQ(imported.error, "");
    EXPECT_EQ(imported.values, std::vector<double>(written.begin() + 5000, written.begin() + 9096));

    ImportOptions tail;
    // Without a count the range runs to the end of the file, here 1000 frames. The limit applies
    // to what is taken, not to the length of the file.
    tail.from = 9000;
    imported = datafile::import_file(path, tail);
    ASSERT_EQ(imported.error, "");
    EXPECT_EQ(imported.values, std::vector<double>(written.begin() + 9000, written.end()));
}

TEST(SoundImport, Refusals) {
    testsupport::TempDir dir;
    write_sound(dir.path / "mono.wav", SF_FORMAT_WAV, Samples::pcm16, 1, 10);
    ImportOptions second;
    second.channel = 2;
    EXPECT_EQ(datafile::import_file(dir.path / "mono.wav", second).error,
              "channel 2 is out of range: the file has 1 channel");
    EXPECT_EQ(datafile::import_file(dir.path / "mono.wav", [] {
                  ImportOptions options;
                  options.column = "2";
                  return options;
              }()).error,
              "--column is for text files; a sound file's channel is chosen with --channel");

    // A float sample that is no number.
    {
        // Written by hand, since write_sound makes its samples from integers and cannot produce a
        // NaN.
        SF_INFO info{};
        info.samplerate = 100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open((dir.path / "nan.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const float samples[] = {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
        EXPECT_EQ(sf_writef_float(file, samples, 3), 3);
        sf_close(file);
    }
    // The frame is counted from 0 and the channel from 1, so the second sample of this mono file
    // is frame 1 of channel 1.
    EXPECT_EQ(datafile::import_file(dir.path / "nan.wav", {}).error, "frame 1 of channel 1 is not a finite number");

    // A binary file of no format libsndfile knows, and a sound file cut
    // short inside its header: libsndfile's own reason.
    write_text(dir.path / "noise.bin", std::string("\x01\x02\x00\x7f garbage \x00\x00\xff", 16) + std::string(500, '\x03'));
    const Imported unknown = datafile::import_file(dir.path / "noise.bin", {});
    // Just the fixed beginning is compared, because the rest is libsndfile's own wording.
    EXPECT_TRUE(unknown.error.starts_with("not a format korvane reads (libsndfile: ")) << unknown.error;
    EXPECT_TRUE(unknown.values.empty());
    write_text(dir.path / "cut.wav", "RIFF\x24\x00\x00\x00WAVEfmt ");
    const Imported cut = datafile::import_file(dir.path / "cut.wav", {});
    EXPECT_TRUE(cut.error.starts_with("not a format korvane reads (libsndfile: ")) << cut.error;
}

TEST(TextImport, FilesAreToldApartAndRefusedWithTheReason) {
    testsupport::TempDir dir;
    // A spreadsheet's UTF-8 CSV begins with a byte-order mark.
    write_text(dir.path / "excel.csv", "\xEF\xBB\xBFtime,volts\r\n0,1.5\r\n0.5,2.5\r\n");
    // The mark must be dropped before the first row is read as headings. With two columns and no
    // choice given, the second is imported, and its heading appears in the notice.
    Imported imported = datafile::import_file(dir.path / "excel.csv", {});
    ASSERT_EQ(imported.error, "");
    EXPECT_EQ(imported.values, (std::vector<double>{1.5, 2.5}));
    EXPECT_TRUE(has_notice(imported, "took column 2 (\"volts\")"));

    // The explicit length 6 keeps the zero bytes, at which a plain literal would end. The literal
    // is split in two because the digit 1 would otherwise be read as part of the hex escape before
    // it.
    write_text(dir.path / "utf16.txt", std::string("\xFF\xFE" "1\0\n\0", 6));
    EXPECT_EQ(datafile::import_file(dir.path / "utf16.txt", {}).error,
              "the file is UTF-16 text: save it as UTF-8 (or ASCII) text");
    EXPECT_EQ(datafile::import_file(dir.path / "missing.csv", {}).error, "cannot be opened: No such file or directory");
    // A directory counts as a failed open here, while load_data_file reports it as a read error.
    EXPECT_EQ(datafile::import_file(dir.path, {}).error, "cannot be opened: Is a directory");
    write_text(dir.path / "empty.csv", "");
    EXPECT_EQ(datafile::import_file(dir.path / "empty.csv", {}).error, "the file is empty");
}

// The data file an import writes keeps every digit of every value (the
// shortest text that reads back to the same double); with six digits asked
// for, it is the one the menus write for the same values.
TEST(TextImport, TheDataFileKeepsEveryDigitUnlessAskedForSix) {
    Imported imported;
    imported.values = {0.5, -1.25, 3.14159265, 100, 1234567};
    EXPECT_EQ(datafile::data_file_text(imported.values, imported.values.size(), datafile::Digits{6, true}), "5 -1.25 1234567\n0.5\n-1.25\n3.14159265\n100\n1234567\n");
    EXPECT_EQ(datafile::data_file_text(imported.values, imported.values.size(), datafile::Digits{}),
              "5 -1.25 1.23457e+06\n0.5\n-1.25\n3.14159\n100\n1.23457e+06\n");
}

// The values of a data file's text up to its count, as the reader reads them.
std::vector<double> read_back(const std::string& text) {
    const datafile::DataText parsed = datafile::parse_data_text(text, datafile::max_points * 16);
    if (!parsed.data) return {};
    return std::vector<double>(parsed.data->values.begin(), parsed.data->values.begin() + parsed.count);
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Every import is exact: what the written data file reads back as is, bit
// for bit, what the source held, for sound files of more than 16 bits and
// for text of more than six digits.
TEST(ImportRoundTrip, TheWrittenFileReadsBackBitForBit) {
    testsupport::TempDir dir("korvane-import");
    struct Case {
        std::string name;
        fs::path file;
        std::vector<double> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"24-bit WAV", dir.path / "a24.wav",
                     write_sound(dir.path / "a24.wav", SF_FORMAT_WAV, Samples::pcm24, 1, 3000)});
    cases.push_back({"24-bit FLAC", dir.path / "a24.flac",
                     write_sound(dir.path / "a24.flac", SF_FORMAT_FLAC, Samples::pcm24, 1, 3000)});
    cases.push_back({"float WAV", dir.path / "f.wav",
                     write_sound(dir.path / "f.wav", SF_FORMAT_WAV, Samples::float32, 1, 3000)});
    {
        // seq 1234560 1234570, and counts on a far larger offset.
        std::string text;
        std::vector<double> expected;
        for (long long v = 1234560; v <= 1234570; ++v) expected.push_back(static_cast<double>(v));
        for (long long v = 0; v < 100; ++v) expected.push_back(static_cast<double>(9007199254740000LL + v));
        for (double v : expected) text += std::to_string(static_cast<long long>(v)) + "\n";
        write_text(dir.path / "seq.txt", text);
        cases.push_back({"seq with large offsets", dir.path / "seq.txt", expected});
    }
    {
        // 17 significant digits, over the whole range of magnitudes.
        std::string text = "time,value\n";
        std::vector<double> expected;
        std::mt19937_64 random(29);
        for (int i = 0; i < 500; ++i) {
            const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
            const double value = std::ldexp(mantissa, static_cast<int>(random() % 2000) - 1000);
            char line[80];
            std::snprintf(line, sizeof line, "%d,%.17g\n", i, value);
            text += line;
            expected.push_back(std::strtod(std::strchr(line, ',') + 1, nullptr));
        }
        write_text(dir.path / "digits.csv", text);
        cases.push_back({"CSV of 17-digit numbers", dir.path / "digits.csv", expected});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.empty());
        const Imported imported = datafile::import_file(c.file, {});
        ASSERT_EQ(imported.error, "");
        ASSERT_TRUE(same_bits(imported.values, c.expected));
        EXPECT_TRUE(same_bits(read_back(datafile::data_file_text(imported.values, imported.values.size(), datafile::Digits{6, true})), c.expected));
    }
}

// Text read from a descriptor a window at a time gives what the same text
// gives read whole: lines across the window's edges, a carriage return last
// in a window, a line and a quoted cell longer than the window, a file of
// carriage returns alone, a row of more cells than are kept. Through a file
// and through a pipe fed in pieces of every size.
std::vector<std::string> texts_across_windows() {
    std::vector<std::string> texts;
    std::string crlf = "time,volts\r\n";
    for (int i = 0; i < 9000; ++i) crlf += std::to_string(i) + ".5," + std::to_string(i % 13) + "\r\n";
    texts.push_back(crlf);
    // The carriage return of a CR LF last in the first window: the line
    // count must not take its line feed for an empty line.
    std::string edge = "v  \r\n";
    while (edge.size() < 2 * datafile::stream_window) edge += "1\r\n";
    EXPECT_EQ(edge[datafile::stream_window - 1], '\r');
    texts.push_back(edge + "x\r\n");
    std::string cr_only;
    for (int i = 0; i < 40000; ++i) cr_only += std::to_string(i % 97) + "\r";
    texts.push_back(cr_only);
    texts.push_back("v\n1\n" + std::string(100000, ' ') + "2\n3\n");
    texts.push_back("v\n1\n\"" + std::string(70000, '7') + "\"\n3\n");
    texts.push_back("a,b\n1,\"2\n" + std::string(70000, ' ') + "\"\n3,4\n");
    texts.push_back("1" + std::string(5000, ',') + "\n");
    std::string ragged = "t,v\n";
    for (int i = 0; i < 5000; ++i) ragged += std::to_string(i) + "," + std::to_string(i) + "\n";
    texts.push_back(ragged + "1,2,3\n");
    texts.push_back(ragged + "# a comment\n\n  \n" + ragged.substr(4) + "x,1\n");
    std::mt19937 random(7);
    std::string mixed = "time;volts\n";
    for (int i = 0; i < 20000; ++i) {
        mixed += std::to_string(i) + "," + std::to_string(random() % 1000) + ";" + std::to_string(random() % 7);
        mixed += random() % 5 == 0 ? "\r\n" : "\n";
    }
    texts.push_back(mixed);
    return texts;
}

void expect_same_import(const Imported& got, const Imported& expected) {
    EXPECT_EQ(got.error, expected.error);
    EXPECT_EQ(got.values, expected.values);
    EXPECT_EQ(got.notices, expected.notices);
    EXPECT_EQ(got.interval.has_value(), expected.interval.has_value());
}

TEST(TextImport, ReadAWindowAtATimeAsReadWhole) {
    testsupport::TempDir dir;
    ImportOptions options;
    options.point_limit = 1 << 20;
    std::mt19937 random(11);
    for (const std::string& text : texts_across_windows()) {
        SCOPED_TRACE(text.substr(0, 40));
        const Imported whole = datafile::parse_column_text(text, options);
        write_text(dir.path / "in.csv", text);
        expect_same_import(datafile::import_file(dir.path / "in.csv", options), whole);

        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t piece = std::min<std::size_t>(text.size() - at, 1 + random() % 9000);
                if (::write(ends[1], text.data() + at, piece) != static_cast<ssize_t>(piece)) break;
                at += piece;
            }
            ::close(ends[1]);
        });
        const Imported piped = datafile::import_descriptor(ends[0], options);
        // A refusal stops the read early: the rest is drained for the writer.
        char rest[4096];
        while (::read(ends[0], rest, sizeof rest) > 0) {
        }
        writer.join();
        ::close(ends[0]);
        expect_same_import(piped, whole);
    }
}

}  // namespace
