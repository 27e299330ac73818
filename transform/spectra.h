// Spectra in physical units, with scipy.signal's conventions: the
// periodogram and Welch's average (welch), the cross-spectral density
// (csd), the magnitude-squared coherence (coherence), short-time spectra
// (spectrogram) and a list of spectral peaks (spectral_peaks).
//
//   transform::SpectralOptions o;        // one segment of the whole record:
//   o.segment = o.nfft = x.size();       // a periodogram
//   o.rate = 48000.0;
//   const transform::Spectrum s = transform::welch(x, o);
//   // s.values[k]: V^2/Hz at frequency(o, k) Hz
//
// The segments are cut, detrended, windowed and transformed by the one
// segment helper (transform/segments.h): segment samples each, the next
// one segment - overlap further on (samples after the last whole segment
// are not used), padded with zeros to nfft points (any nfft). Scaling divides |X[k]|^2 by
// rate * sum w^2 (density, V^2/Hz) or by (sum w)^2 (spectrum, V^2); a
// one-sided spectrum keeps bins 0 to nfft/2 and doubles every bin but 0
// and, for an even nfft, nfft/2. amplitude is the square root of the
// one-sided spectrum with the doubled bins doubled once more: the peak
// amplitude of a sine on a bin, in V. The average over the segments is the
// mean, or the median divided by its bias for chi-squared values (scipy's
// correction). A two-sided spectrum is in the transform's order: bins
// 0 to nfft - 1, those above nfft/2 the negative frequencies.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "transform/window.h"

namespace transform {

enum class Scaling { density, spectrum, amplitude };
enum class Sides { one, two };
enum class Average { mean, median };

struct SpectralOptions {
    std::size_t segment = 256;  // samples in a segment
    std::size_t overlap = 128;  // samples each segment shares with the next, < segment
    std::size_t nfft = 256;     // transform length, >= segment
    WindowChoice window{WindowChoice::Shape::cosines, Window::hann, 0.0};
    Detrend detrend = Detrend::mean;
    Scaling scaling = Scaling::density;
    Sides sides = Sides::one;
    Average average = Average::mean;
    double rate = 1.0;  // samples per second; 1 gives cycles per sample
};

// Whether the options fit a record of that many samples: a segment of at
// least 1 and at most the record, an overlap below it, an nfft of at least
// the segment and at most 2^24, a rate above 0 and finite.
enum class SpectralProblem { none, segment, overlap, nfft, rate };
SpectralProblem check(const SpectralOptions& options, std::size_t samples);

std::size_t segment_count(const SpectralOptions& options, std::size_t samples);
std::size_t bin_count(const SpectralOptions& options);
// The frequency of bin k in Hz (cycles per sample at a rate of 1).
double frequency(const SpectralOptions& options, std::size_t k);
// The time of segment j's centre in seconds, as scipy.signal.spectrogram
// gives it.
double segment_time(const SpectralOptions& options, std::size_t j);

// Each throws std::bad_alloc where memory cannot be had; the options must
// pass check for the record (and both records be as long).
struct Spectrum {
    std::vector<double> values;
};
Spectrum welch(std::span<const double> x, const SpectralOptions& options);
// The same on a record the caller gives up (x is left empty): a
// periodogram lets it go once its samples are loaded, before the
// transform's tables are made, so that a long record's spectrum takes
// about three times its doubles rather than four.
Spectrum welch(std::vector<double>&& x, const SpectralOptions& options);

struct CrossSpectrum {
    std::vector<double> re;  // of conj(X) Y, as scipy.signal.csd
    std::vector<double> im;
};
CrossSpectrum csd(std::span<const double> x, std::span<const double> y, const SpectralOptions& options);

// |Pxy|^2 / (Pxx Pyy) of the averaged spectra; 0 where Pxx Pyy is 0.
Spectrum coherence(std::span<const double> x, std::span<const double> y, const SpectralOptions& options);

// The segments' spectra (not averaged) one at a time, in order, as they
// are computed: frame(j, values) for each; a frame returning false stops
// the run (spectrogram then returns false).
using SpectrogramFrame = std::function<bool(std::size_t j, std::span<const double> values)>;
bool spectrogram(std::span<const double> x, const SpectralOptions& options, const SpectrogramFrame& frame);

// The strongest peaks of the record's spectrum (the whole record, one
// segment, transformed at its own length): local maxima of the one-sided
// amplitude spectrum at least min_height high and min_distance Hz apart
// (the higher kept), at most count of them, highest first. A peak's
// frequency is the maximum of the Hann-windowed record's continuous
// spectrum near its bin (a flat top is too flat to place a tone by), its
// amplitude the chosen window's continuous spectrum there with the
// window's gain divided out: a sine between bins reads its own frequency
// and amplitude whatever the window.
struct PeakOptions {
    WindowChoice window{WindowChoice::Shape::cosines, Window::hann, 0.0};
    Detrend detrend = Detrend::mean;
    double rate = 1.0;
    std::size_t count = 10;
    double min_height = 0.0;
    double min_distance = 0.0;  // Hz (cycles per sample at a rate of 1)
};
struct SpectralPeak {
    double frequency = 0.0;
    double amplitude = 0.0;  // peak amplitude, in the record's units
    std::size_t bin = 0;     // the bin of the local maximum
};
std::vector<SpectralPeak> spectral_peaks(std::span<const double> x, const PeakOptions& options);

// scipy's bias of the median of n chi-squared values of two degrees of
// freedom against their mean.
double median_bias(std::size_t n);

}  // namespace transform
