// The spectral analyses against scipy.signal (a table of options for each,
// compared at 1e-12) and against closed forms: white noise's flat density,
// a unit sine's amplitude, a signal's coherence with itself and with
// independent noise, and a tone between bins found by spectral_peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/requirements.h"
#include "support/temp_directory.h"
#include "transform/spectra.h"
#include "transform/window.h"

namespace {

using transform::Average;
using transform::Detrend;
using transform::Scaling;
using transform::Sides;
using transform::SpectralOptions;
using Rows = std::vector<std::vector<double>>;

// Most comparisons with scipy take one path: noise makes a repeatable record, write_samples puts
// it in a text file, keys_of spells the options as the script's arguments, and scipy runs the
// script and parses its output into rows. The library gets the same samples and options in memory,
// and expect_close compares the two. The later tests need no script: they check against closed
// forms, known tones and expected refusals.
const std::string oracle = std::string(KORVANE_SOURCE_DIR) + "/tests/transform/scipy_spectra.py";

// The seed fixes the record, so tests that need independent records pass different seeds. The ramp
// of 0.001 a sample reaches 3.999 at the end of 4000 samples, which gives the mean and linear
// detrending something to remove.
std::vector<double> noise(std::size_t n, unsigned seed, double offset = 0.0) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> value(0.0, 1.0);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = offset + value(generator) + 0.001 * static_cast<double>(i);
    return x;
}

void write_samples(const std::string& path, const std::vector<double>& x) {
    std::ofstream out(path);
    // 17 significant digits bring a double back exactly, so scipy works on the same samples. The
    // longest text, such as a negative number with a three-digit exponent, takes 24 characters,
    // plus the newline and the terminator: 26 of the 32.
    char text[32];
    for (double v : x) {
        std::snprintf(text, sizeof text, "%.17g\n", v);
        out << text;
    }
}

// scipy's rows for the arguments, or none (with a failure) if it could not run.
Rows scipy(const std::string& arguments) {
    // Standard input comes from /dev/null so that the script cannot wait on, or consume, the test
    // run's own input.
    const std::string command = "/usr/bin/python3 " + oracle + " " + arguments + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Rows rows;
    if (pipe == nullptr) return rows;
    std::string text;
    char buffer[65536];
    // The output is read to its end before pclose, so the script can finish writing and the status
    // is that of a complete run.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    // This is an EXPECT because GoogleTest's fatal assertions can only be used in functions
    // returning void. After a failure the rows parsed so far are still returned, and the callers'
    // size checks guard their indexing.
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        // std::stod reads "nan" and "inf", which extracting a double from the stream would not; it
        // throws on text that is no number.
        for (std::string field; fields >> field;) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

// The window goes out through name_of, so its text must be one that both the library and the
// script understand.
std::string keys_of(const SpectralOptions& o) {
    std::ostringstream keys;
    // The default of 6 digits would round a rate such as 1234.5678, and the two sides would then
    // work at different rates.
    keys.precision(17);
    // Any scaling but density is written as "spectrum", which would misname Scaling::amplitude;
    // the table of cases uses only density and spectrum.
    keys << "segment=" << o.segment << " overlap=" << o.overlap << " nfft=" << o.nfft
         << " window=" << transform::name_of(o.window) << " detrend=" << transform::name_of(o.detrend)
         << " scaling=" << (o.scaling == Scaling::density ? "density" : "spectrum")
         << " sides=" << (o.sides == Sides::one ? "one" : "two")
         << " average=" << (o.average == Average::mean ? "mean" : "median") << " rate=" << o.rate;
    return keys.str();
}

// Within 1e-12 of scipy's value, or of 1e-14 of the largest value where a
// bin is far below the rest (both transforms round to the whole spectrum).
void expect_close(double got, double want, double largest, const std::string& what) {
    // With want = 1e-6 and largest = 1 the bound is 1e-18 + 1e-14, so the second term decides.
    // With largest = 0 the test is purely relative, and a wanted 0 must be met exactly. A NaN on
    // either side fails, since the comparison is false.
    EXPECT_LE(std::abs(got - want), 1e-12 * std::abs(want) + 1e-14 * largest)
        << what << ": got " << got << " want " << want;
}

// Gives expect_close its scale. Each row must reach the column, as the index is not checked; no
// rows give 0.
double largest_of(const Rows& rows, std::size_t column) {
    double largest = 0.0;
    for (const auto& row : rows) largest = std::max(largest, std::abs(row[column]));
    return largest;
}

// For names known to be valid only: the optional is dereferenced unchecked. Names that may be
// refused go to window_choice_named itself, as in NamesAndParameters.
transform::WindowChoice window(const char* name) { return *transform::window_choice_named(name); }

// samples is the length of the record to generate, and name labels the test; options_of copies the
// other fields into the SpectralOptions given to both sides.
struct Case {
    const char* name;
    std::size_t samples, segment, overlap, nfft;
    const char* window;
    Detrend detrend;
    Scaling scaling;
    Sides sides;
    Average average;
    double rate;
};

SpectralOptions options_of(const Case& c) {
    SpectralOptions o;
    o.segment = c.segment;
    o.overlap = c.overlap;
    o.nfft = c.nfft;
    o.window = window(c.window);
    o.detrend = c.detrend;
    o.scaling = c.scaling;
    o.sides = c.sides;
    o.average = c.average;
    o.rate = c.rate;
    return o;
}

// Window, overlap, nfft above the segment, odd segments and nfft, one and
// two sides, density and spectrum, mean and median, a periodogram and
// other single segments (transformed as half as many complex points).
const Case cases[] = {
    {"welch_hann_half", 4000, 256, 128, 256, "hann", Detrend::mean, Scaling::density, Sides::one, Average::mean, 48000.0},
    {"periodogram_rect", 1000, 1000, 0, 1000, "rect", Detrend::mean, Scaling::density, Sides::one, Average::mean, 1.0},
    {"odd_segment_spectrum", 3001, 255, 100, 255, "hamming", Detrend::linear, Scaling::spectrum, Sides::one, Average::mean, 10.0},
    {"nfft_above_segment", 2048, 200, 50, 317, "blackman", Detrend::none, Scaling::density, Sides::one, Average::mean, 2.5},
    {"two_sided", 1500, 128, 64, 128, "flattop", Detrend::mean, Scaling::spectrum, Sides::two, Average::mean, 1000.0},
    {"two_sided_odd", 1500, 99, 33, 101, "kaiser:8.6", Detrend::linear, Scaling::density, Sides::two, Average::mean, 1.0},
    {"median_even_count", 2600, 256, 128, 256, "tukey:0.25", Detrend::mean, Scaling::density, Sides::one, Average::median, 44100.0},
    {"median_odd_count", 2700, 300, 0, 300, "hann", Detrend::mean, Scaling::spectrum, Sides::one, Average::median, 1.0},
    {"one_segment_padded", 700, 601, 0, 1000, "kaiser:5", Detrend::linear, Scaling::spectrum, Sides::two, Average::mean, 3.0},
    {"one_segment_median", 800, 800, 0, 800, "tukey:0.5", Detrend::mean, Scaling::density, Sides::one, Average::median, 1.0},
    {"prime_nfft", 12000, 10007, 0, 10007, "hann", Detrend::mean, Scaling::density, Sides::one, Average::mean, 1.0},
};

// GoogleTest builds a new fixture, and with it a new TempDir, for every pairing of a test with a
// case, so the tests can all use the names x.txt and y.txt.
class AgainstScipy : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The result can be ignored here because GoogleTest does not run the test body after a
        // skip or a fatal failure in SetUp.
        testsupport::have_program("/usr/bin/python3");  // stops the test where it is missing
    }
    testsupport::TempDir dir;
    // Returns the path so that a file can be written in the middle of building a command; the file
    // is closed, and so complete, before the script starts.
    std::string file(const char* name, const std::vector<double>& x) {
        const std::string path = (dir.path / name).string();
        write_samples(path, x);
        return path;
    }
};

TEST_P(AgainstScipy, Welch) {
    const Case& c = GetParam();
    const SpectralOptions o = options_of(c);
    // The offset of 3 makes the detrend setting matter: left in, as in nfft_above_segment, it puts
    // a large value in the lowest bins.
    const std::vector<double> x = noise(c.samples, 1, 3.0);
    const Rows want = scipy("welch " + file("x.txt", x) + " " + keys_of(o));
    const transform::Spectrum got = transform::welch(x, o);
    // The sizes must agree before the loop, which indexes both by the same k.
    ASSERT_EQ(want.size(), got.values.size());
    const double largest = largest_of(want, 1);
    for (std::size_t k = 0; k < want.size(); ++k) {
        // Each row is a frequency and its value. Frequencies are compared with a scale of 0, so
        // only the relative bound applies and bin 0 must be exactly 0.
        expect_close(transform::frequency(o, k), want[k][0], 0.0, "frequency " + std::to_string(k));
        expect_close(got.values[k], want[k][1], largest, "bin " + std::to_string(k));
    }
}

TEST_P(AgainstScipy, CrossSpectralDensity) {
    const Case& c = GetParam();
    const SpectralOptions o = options_of(c);
    std::vector<double> x = noise(c.samples, 2), y = noise(c.samples, 3);
    // y carries 0.7 of x one sample late, which gives the cross spectrum a phase that changes with
    // frequency. Conjugating the wrong record would turn the sign of the imaginary part and fail.
    for (std::size_t i = 1; i < y.size(); ++i) y[i] += 0.7 * x[i - 1];
    const Rows want = scipy("csd " + file("x.txt", x) + " " + file("y.txt", y) + " " + keys_of(o));
    const transform::CrossSpectrum got = transform::csd(x, y, o);
    ASSERT_EQ(want.size(), got.re.size());
    // Both parts share one scale, because rounding follows the size of the complex value: a part
    // near zero cannot be held to a bound relative to itself.
    const double largest = std::max(largest_of(want, 1), largest_of(want, 2));
    for (std::size_t k = 0; k < want.size(); ++k) {
        expect_close(got.re[k], want[k][1], largest, "re " + std::to_string(k));
        expect_close(got.im[k], want[k][2], largest, "im " + std::to_string(k));
    }
}

TEST_P(AgainstScipy, Spectrogram) {
    const Case& c = GetParam();
    SpectralOptions o = options_of(c);
    const std::vector<double> x = noise(c.samples, 4);
    const Rows want = scipy("spectrogram " + file("x.txt", x) + " " + keys_of(o));
    // The script's first row holds the segment times, and one row per bin follows, hence the extra
    // 1.
    ASSERT_EQ(want.size(), transform::bin_count(o) + 1);
    const std::size_t frames = transform::segment_count(o, x.size());
    ASSERT_EQ(want[0].size(), frames);
    std::size_t seen = 0;
    // The times are left out, as they are not spectral values; the scale is the largest value in
    // column 1, the first frame.
    const double largest = largest_of(Rows(want.begin() + 1, want.end()), 1);
    // The library hands over one frame at a time while the script prints one bin a row, so the
    // indices are swapped. Column 0 of a bin's row is not a frame, so bin 2 of frame 5 is
    // want[3][6].
    ASSERT_TRUE(transform::spectrogram(x, o, [&](std::size_t j, std::span<const double> values) {
        EXPECT_EQ(j, seen++);
        expect_close(transform::segment_time(o, j), want[0][j], 0.0, "time " + std::to_string(j));
        for (std::size_t k = 0; k < values.size(); ++k) {
            expect_close(values[k], want[k + 1][j + 1], largest, "frame " + std::to_string(j));
        }
        // True asks for the next frame.
        return true;
    }));
    // The comparisons run only inside the callback, so frames never handed over would go unnoticed
    // without this count.
    EXPECT_EQ(seen, frames);
}

TEST_P(AgainstScipy, Coherence) {
    const Case& c = GetParam();
    SpectralOptions o = options_of(c);
    // Only one-sided cases with mean averaging and density scaling are compared; the others return
    // here and count as passed. Scaling would cancel in any case, coherence being a ratio of
    // spectra.
    if (o.sides == Sides::two || o.average == Average::median || o.scaling != Scaling::density) return;
    std::vector<double> x = noise(c.samples, 5), y = noise(c.samples, 6);
    for (std::size_t i = 2; i < y.size(); ++i) y[i] += 0.5 * x[i - 2];
    const Rows want = scipy("coherence " + file("x.txt", x) + " " + file("y.txt", y) + " " + keys_of(o));
    const transform::Spectrum got = transform::coherence(x, y, o);
    ASSERT_EQ(want.size(), got.values.size());
    // Coherence lies between 0 and 1, so 1 serves as the scale for every bin.
    for (std::size_t k = 0; k < want.size(); ++k) expect_close(got.values[k], want[k][1], 1.0, std::to_string(k));
}

// The case's name becomes the end of the test's name, as in Options/AgainstScipy.Welch/prime_nfft.
// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, AgainstScipy, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Windows, AsScipyGetWindowGivesThem) {
    // Unlike in SetUp, the result matters: a skip raised inside a called function returns only
    // from that function, so the body has to leave by itself.
    if (!testsupport::have_program("/usr/bin/python3")) return;
    for (const char* name : {"rect", "hann", "hamming", "blackman", "flattop", "kaiser:0", "kaiser:8.6",
                             "kaiser:14", "tukey:0", "tukey:0.25", "tukey:0.5", "tukey:1"}) {
        for (int n : {2, 7, 64, 255}) {
            const Rows want = scipy(std::string("window ") + name + " " + std::to_string(n));
            const std::vector<double> got = transform::window_values(window(name), static_cast<std::size_t>(n));
            ASSERT_EQ(want.size(), got.size()) << name;
            for (std::size_t i = 0; i < got.size(); ++i) {
                // The bound is absolute because windows fall to zero or near it at their ends,
                // where a relative one would ask for more than rounding allows.
                EXPECT_NEAR(got[i], want[i][0], 1e-14) << name << " " << n << " at " << i;
            }
        }
    }
}

TEST(Windows, NamesAndParameters) {
    struct Named {
        const char* text;
        bool valid;
    };
    // The refused texts each break one rule: a kaiser parameter that is negative, too large,
    // missing or not a number, a tukey one above 1 or unreadable, a parameter on hann, which takes
    // none, and an unknown name.
    for (const Named& c : {Named{"hann", true}, Named{"kaiser:8.6", true}, Named{"tukey:0.25", true},
                           Named{"kaiser:-1", false}, Named{"kaiser:701", false}, Named{"kaiser:", false},
                           Named{"kaiser:nan", false}, Named{"tukey:1.5", false}, Named{"tukey:x", false},
                           Named{"hann:1", false}, Named{"gauss", false}}) {
        EXPECT_EQ(transform::window_choice_named(c.text).has_value(), c.valid) << c.text;
    }
    // The name must survive the round trip, since keys_of uses it to tell scipy which window to
    // apply.
    EXPECT_EQ(transform::name_of(window("kaiser:8.6")), "kaiser:8.6");
    const std::vector<double> one = transform::window_values(window("kaiser:5"), 1);
    EXPECT_EQ(one, std::vector<double>{1.0});
}

// ---- Closed forms ----

TEST(ClosedForms, WhiteNoiseHasAFlatDensityOfTwoSigmaSquaredOverRate) {
    // The power sigma squared spreads evenly over the rate, and folding the negative frequencies
    // onto the positive ones doubles it: 2 * 0.25 / 1000 = 0.0005.
    const double sigma = 0.5, rate = 1000.0;
    std::mt19937 generator(11);
    std::normal_distribution<double> value(0.0, sigma);
    std::vector<double> x(1 << 18);
    for (double& v : x) v = value(generator);
    SpectralOptions o;
    // 262144 samples in segments of 1000 that advance by 500 give 523 segments, enough averaging
    // for the 1% bound below.
    o.segment = o.nfft = 1000;
    o.overlap = 500;
    o.rate = rate;
    const transform::Spectrum s = transform::welch(x, o);
    double mean = 0.0;
    // Bin 0 and the last one, Nyquist at this even nfft, have no mirror image and so are not
    // doubled. Of the 501 bins 499 remain, which is the size - 2 divided by below.
    for (std::size_t k = 1; k + 1 < s.values.size(); ++k) mean += s.values[k];
    mean /= static_cast<double>(s.values.size() - 2);
    EXPECT_NEAR(mean, 2.0 * sigma * sigma / rate, 0.01 * 2.0 * sigma * sigma / rate);
    // The median, bias corrected, estimates the same.
    o.average = Average::median;
    // A noise bin's power is distributed exponentially, with a median near ln 2 = 0.69 of its
    // mean; uncorrected, the result would miss the 3% bound by far.
    const transform::Spectrum m = transform::welch(x, o);
    double median_mean = 0.0;
    for (std::size_t k = 1; k + 1 < m.values.size(); ++k) median_mean += m.values[k];
    median_mean /= static_cast<double>(m.values.size() - 2);
    EXPECT_NEAR(median_mean, 2.0 * sigma * sigma / rate, 0.03 * 2.0 * sigma * sigma / rate);
}

// A record given up to welch (the periodogram lets it go before the
// transform) gives the spectrum of the record kept, bit for bit, at odd,
// even and padded lengths, one-sided and two, and for Welch segments.
TEST(GivenUpRecord, GivesTheSameSpectrumAsTheRecordKept) {
    struct Case {
        std::size_t n, segment, nfft, overlap;
        transform::Sides sides;
    };
    std::mt19937 generator(5);
    std::normal_distribution<double> value(0.3, 1.0);
    for (const Case& c : {Case{1000, 1000, 1000, 0, transform::Sides::one}, Case{999, 999, 999, 0, transform::Sides::two},
                          Case{777, 777, 1024, 0, transform::Sides::one}, Case{1000, 100, 128, 50, transform::Sides::one}}) {
        std::vector<double> x(c.n);
        for (double& v : x) v = value(generator);
        SpectralOptions o;
        o.segment = c.segment;
        o.nfft = c.nfft;
        o.overlap = c.overlap;
        o.sides = c.sides;
        o.rate = 48000.0;
        const transform::Spectrum kept = transform::welch(x, o);
        // welch may empty the record it is given, so it gets a copy, and the spectrum to match is
        // made first from x itself.
        std::vector<double> given = x;
        const transform::Spectrum spent = transform::welch(std::move(given), o);
        EXPECT_EQ(spent.values, kept.values) << c.n << " " << c.segment;
        // One segment as long as the record is a periodogram, even when zero filled as in 777 to
        // 1024. For several segments the test does not say what becomes of the record.
        if (c.segment == c.n) {
            EXPECT_TRUE(given.empty());  // a periodogram lets the record go
        }
    }
}

std::vector<double> sine(std::size_t n, double cycles_per_sample, double amplitude) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = amplitude * std::sin(2.0 * std::numbers::pi * cycles_per_sample * static_cast<double>(i) + 0.3);
    }
    return x;
}

TEST(ClosedForms, AUnitSineReadsOneAsAnAmplitude) {
    const std::size_t n = 4096;
    SpectralOptions o;
    o.segment = o.nfft = n;
    o.overlap = 0;
    o.scaling = Scaling::amplitude;
    struct Tone {
        const char* window;
        double bin;
        double tolerance_db;
    };
    // A tone exactly on a bin reads its amplitude to rounding in hann and rect. The flat top has
    // to stay within 0.01 dB, about 0.1%, even halfway between bins.
    for (const Tone t : {Tone{"hann", 100.0, 1e-9}, Tone{"flattop", 100.0, 0.01}, Tone{"flattop", 100.5, 0.01},
                         Tone{"flattop", 100.25, 0.01}, Tone{"rect", 200.0, 1e-9}}) {
        o.window = window(t.window);
        const transform::Spectrum s = transform::welch(sine(n, t.bin / n, 1.0), o);
        const double peak = *std::max_element(s.values.begin(), s.values.end());
        EXPECT_NEAR(20.0 * std::log10(peak), 0.0, t.tolerance_db) << t.window << " at bin " << t.bin;
    }
    // hann between bins: its scalloping loss, 1.42 dB.
    o.window = window("hann");
    // Half a bin off, the Hann window passes 8 / (3 pi) = 0.8488 of the amplitude, which is
    // -1.4236 dB.
    const transform::Spectrum s = transform::welch(sine(n, 100.5 / n, 1.0), o);
    EXPECT_NEAR(20.0 * std::log10(*std::max_element(s.values.begin(), s.values.end())), -1.4236, 0.001);
}

TEST(ClosedForms, CoherenceIsOneWithItselfAndNearZeroWithIndependentNoise) {
    const std::vector<double> x = noise(1 << 16, 21), y = noise(1 << 16, 22);
    SpectralOptions o;
    o.segment = o.nfft = 512;
    o.overlap = 256;
    // noise adds the same ramp to both records, a common part that could read as coherence in the
    // lowest bins; linear detrending removes it from each segment.
    o.detrend = Detrend::linear;
    const transform::Spectrum self = transform::coherence(x, x, o);
    for (double c : self.values) EXPECT_NEAR(c, 1.0, 1e-12);
    const transform::Spectrum apart = transform::coherence(x, y, o);
    double mean = 0.0;
    for (double c : apart.values) mean += c;
    // Independent noise does not reach 0: the estimate averages roughly one over the number of
    // segments, here 1 / 255 or about 0.004.
    EXPECT_LT(mean / static_cast<double>(apart.values.size()), 0.01);
}

TEST(ClosedForms, MedianBiasAsScipy) {
    EXPECT_EQ(transform::median_bias(1), 1.0);
    EXPECT_EQ(transform::median_bias(2), 1.0);
    // The bias is the sum 1 - 1/2 + 1/3 - ... taken up to an odd term, 0.8333 for three values;
    // for very many it tends to ln 2, as the next line checks.
    EXPECT_NEAR(transform::median_bias(3), 1.0 + 1.0 / 3.0 - 0.5, 1e-16);
    EXPECT_NEAR(transform::median_bias(1000001), std::log(2.0), 1e-6);
}

// Below and above the length where the frequency is polished against the
// continuous spectrum, through cosine windows and the two others.
TEST(Peaks, TonesBetweenBinsReadTheirFrequencyAndAmplitude) {
    const double rate = 48000.0;
    // At 48000 Hz the bins are 4.8 Hz and 0.08 Hz wide. The first tone falls at bin 257.2 in the
    // short record and exactly on 15432 in the long one; the second lies between bins in both.
    for (std::size_t n : {10000u, 600000u}) {
        std::vector<double> x = sine(n, 1234.56 / rate, 0.8);
        const std::vector<double> second = sine(n, 7000.3 / rate, 0.25);
        // The constant 1.5 is larger than either tone, so if it counted as a peak it would push
        // one of them out of the two asked for.
        for (std::size_t i = 0; i < n; ++i) x[i] += second[i] + 1.5;
        for (const char* name : {"hann", "flattop", "rect", "blackman", "hamming", "kaiser:8", "tukey:0.5"}) {
            transform::PeakOptions o;
            o.window = window(name);
            o.rate = rate;
            o.count = 2;
            const std::vector<transform::SpectralPeak> peaks = transform::spectral_peaks(x, o);
            ASSERT_EQ(peaks.size(), 2u) << name;
            const double bin = rate / static_cast<double>(n);
            // The stronger tone is also the lower one, so these indices hold whether peaks are
            // ordered by height or by frequency.
            EXPECT_NEAR(peaks[0].frequency, 1234.56, 0.01 * bin) << name << " " << n;
            EXPECT_NEAR(peaks[0].amplitude, 0.8, 0.8 * 1e-3) << name << " " << n;
            EXPECT_NEAR(peaks[1].frequency, 7000.3, 0.01 * bin) << name << " " << n;
            EXPECT_NEAR(peaks[1].amplitude, 0.25, 0.25 * 1e-3) << name << " " << n;
        }
    }
}

TEST(Peaks, CountHeightAndDistance) {
    const std::size_t n = 8192;
    std::vector<double> x(n, 0.0);
    // Pairs of frequency, in cycles per sample, and amplitude. The first two tones are 0.002
    // apart, about 16 bins of this record, so they are separate peaks until a minimum distance is
    // set.
    const double tones[][2] = {{0.1, 1.0}, {0.102, 0.5}, {0.3, 0.2}, {0.4, 0.05}};
    for (const auto& t : tones) {
        const std::vector<double> s = sine(n, t[0], t[1]);
        for (std::size_t i = 0; i < n; ++i) x[i] += s[i];
    }
    transform::PeakOptions o;
    o.count = 10;
    // This drops the tone of 0.05, so three peaks are found although ten are allowed.
    o.min_height = 0.1;
    std::vector<transform::SpectralPeak> peaks = transform::spectral_peaks(x, o);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_NEAR(peaks[1].frequency, 0.102, 1e-5);
    o.min_distance = 0.005;  // the 0.102 tone is within it of the stronger one
    peaks = transform::spectral_peaks(x, o);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[1].frequency, 0.3, 1e-5);
    o.count = 1;
    EXPECT_EQ(transform::spectral_peaks(x, o).size(), 1u);
}

TEST(Checks, NameTheFaultyOption) {
    SpectralOptions o;
    o.segment = 256;
    o.overlap = 128;
    o.nfft = 256;
    EXPECT_EQ(transform::check(o, 256), transform::SpectralProblem::none);
    // A record one sample shorter than the segment cannot fill even one.
    EXPECT_EQ(transform::check(o, 255), transform::SpectralProblem::segment);
    // An overlap equal to the segment would leave a step of zero between segments.
    o.overlap = 256;
    EXPECT_EQ(transform::check(o, 1000), transform::SpectralProblem::overlap);
    // Each option is put right before the next is spoiled, so only one fault is present at a time.
    o.overlap = 0;
    o.nfft = 255;
    EXPECT_EQ(transform::check(o, 1000), transform::SpectralProblem::nfft);
    o.nfft = 256;
    // INFINITY and NAN are float macros; the casts give the list a single type, which the loop
    // needs to deduce it.
    for (double rate : {0.0, -1.0, double(INFINITY), double(NAN)}) {
        o.rate = rate;
        EXPECT_EQ(transform::check(o, 1000), transform::SpectralProblem::rate) << rate;
    }
}

}  // namespace
