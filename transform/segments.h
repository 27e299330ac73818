// The one way a spectrum is made from samples, as scipy.signal's spectral
// helper makes it: the record cut into segments of `length` samples that
// share `overlap` with their neighbours, each segment detrended, windowed
// and zero filled to the transform length (any length: fft_any), then
// transformed forward. The forward transform is one segment over the whole
// record, the power spectra are made from it, and the averaged spectra,
// cross spectra, spectrograms and peak lists of transform/spectra.h are
// many segments, or one, of a real record.
//
//   transform::SegmentPlan plan{1024, 512, 1024, {Detrend::mean, cosine_window(Window::hann), false}};
//   transform::for_each_half_spectrum(samples, {}, plan, [&](const transform::HalfSpectra& s) {
//       // s.re[k], s.im[k]: frequency k of segment s.index, k <= 512
//       return true;
//   });
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "transform/fft.h"
#include "transform/window.h"

namespace transform {

// The samples of a record: one real component, or the real and imaginary
// parts of a complex one (an empty imaginary part is zeros).
struct Record {
    std::span<const double> real;
    std::span<const double> imaginary;
};

// How each segment's samples are made ready: the trend removed, then the
// window applied (any of the spectral analyses' windows), then (with
// divide_gain) its coherent gain divided out. A forward transform's
// Preparation is one of these with a window of the five.
struct SegmentPreparation {
    Detrend detrend = Detrend::none;
    WindowChoice window;
    bool divide_gain = false;
};

struct SegmentPlan {
    std::size_t length = 0;            // samples a segment spans, at least 1
    std::size_t overlap = 0;           // samples neighbours share, below length
    std::size_t transform_length = 0;  // each segment zero filled to this, at least length
    SegmentPreparation preparation;
};

// The plan of one segment over a whole record of `length` points (the
// samples zero filled to it), prepared as the forward transform's input says.
SegmentPlan whole_record(std::size_t length, const Preparation& preparation);

// How many segments of the plan a record of `samples` points holds, as
// scipy counts them: (samples - overlap) / (length - overlap), none when
// it is shorter than one segment.
std::size_t segment_count(std::size_t samples, const SegmentPlan& plan);

// Where segment `index` starts.
constexpr std::size_t segment_start(std::size_t index, const SegmentPlan& plan) {
    return index * (plan.length - plan.overlap);
}

// The sum and the sum of squares of the plan's window (its coherent and
// power gains times its length).
WindowSums segment_window_sums(const SegmentPlan& plan);

// The prepared samples of one segment, made one at a time (a whole
// record's window and trend-free copy never held beside it): value(i) is
// sample i of the segment less its trend, times its window point, or 0
// past the samples. For a caller that evaluates the segment's spectrum
// off the bins.
struct PreparedSegment {
    std::span<const double> samples;
    Trend trend;
    WindowPoints window;
    double value(std::size_t i) const {
        return i < samples.size() ? detrended(trend, samples[i], i) * window_point(window, i) : 0.0;
    }
};
PreparedSegment prepared_segment(std::span<const double> samples, const SegmentPlan& plan, std::size_t index);

// ---- A complex record: full spectra ----

// Segment `index` of the record into real and imaginary (at least
// transform_length values each): its samples copied, prepared, zero
// filled, and transformed forward (frequency k at index k, rectangular).
// The one segment of whole_record, over samples zero filled to its length,
// is index 0.
// A component that ends inside the segment is prepared over the samples it
// has there. When the kernel fails, the arrays hold the prepared samples.
FftOutcome segment_spectrum(const Record& record, const SegmentPlan& plan, std::size_t index,
                            std::span<double> real, std::span<double> imaginary);

// ---- Real records: half spectra ----

// Bins 0 to transform_length / 2 of a real segment's spectrum: the rest
// are their mirror images, conjugated.
constexpr std::size_t half_bins(const SegmentPlan& plan) { return plan.transform_length / 2 + 1; }

// One real segment's half spectrum, owned, with the sums of its window.
// An even transform length is run as half as many complex points (the
// even samples the real parts, the odd the imaginary), so that a whole
// record of 2^24 samples needs only as many doubles again. The kernel's
// outcome as fft_any gives it.
struct HalfSpectrum {
    std::vector<double> re, im;
    WindowSums window;
    FftOutcome kernel = FftOutcome::done;
};
// With `consumed` (the vector under `samples`), the record is let go once
// the segment is loaded, before the transform's tables are made: a long
// record's periodogram then holds it and the tables never at once.
HalfSpectrum half_spectrum(std::span<const double> samples, const SegmentPlan& plan, std::size_t index = 0,
                           std::vector<double>* consumed = nullptr);

// One segment's half spectra as for_each_half_spectrum hands them on:
// the first record's, and the second's when there is one.
struct HalfSpectra {
    std::size_t index = 0;
    std::size_t start = 0;
    std::span<const double> re, im;              // half_bins(plan) values
    std::span<const double> other_re, other_im;  // empty without a second record
    WindowSums window;
    FftOutcome kernel = FftOutcome::done;
};

// Each segment of x (and the same segment of y, when y is not empty; it
// must be as long), in order, to `use`; false from it stops. Two real
// segments share one complex transform: a record's consecutive segments,
// or x's and y's. A lone segment is half_spectrum's. Returns the segments
// handed on.
std::size_t for_each_half_spectrum(std::span<const double> x, std::span<const double> y, const SegmentPlan& plan,
                                   const std::function<bool(const HalfSpectra&)>& use);

}  // namespace transform
