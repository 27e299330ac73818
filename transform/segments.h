// The one way a spectrum is made from samples, as scipy.signal's spectral
// helper makes it: the record cut into segments of `length` samples that
// share `overlap` with their neighbours, each segment detrended, windowed
// and zero filled to the transform length, then transformed forward. The
// forward transform is one segment over the whole record, the power spectra
// are made from it, and an averaged spectrum or a spectrogram is many.
//
//   transform::SegmentPlan plan{1024, 512, 1024, {Detrend::mean, Window::hann}};
//   transform::for_each_segment({samples}, plan, [&](const transform::Segment& s) {
//       // s.real[k], s.imaginary[k]: frequency k of segment s.index
//       return true;
//   });
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "transform/fft.h"
#include "transform/window.h"

namespace transform {

// The samples of a record: one real component, or the real and imaginary
// parts of a complex one (an empty imaginary part is zeros).
struct Record {
    std::span<const double> real;
    std::span<const double> imaginary;
};

struct SegmentPlan {
    std::size_t length = 0;            // samples a segment spans, at least 1
    std::size_t overlap = 0;           // samples neighbours share, below length
    std::size_t transform_length = 0;  // each segment zero filled to this, at least length
    Preparation preparation;
};

// The plan of one segment over a whole record of `length` points (the
// samples zero filled to it).
SegmentPlan whole_record(std::size_t length, const Preparation& preparation);

// How many segments of the plan a record of `samples` points holds, as
// scipy counts them: (samples - overlap) / (length - overlap), none when
// it is shorter than one segment.
std::size_t segment_count(std::size_t samples, const SegmentPlan& plan);

// Where segment `index` starts.
constexpr std::size_t segment_start(std::size_t index, const SegmentPlan& plan) {
    return index * (plan.length - plan.overlap);
}

// Segment `index` of the record into real and imaginary (at least
// transform_length values each): its samples copied, prepared, zero
// filled, and transformed forward (frequency k at index k, rectangular).
// A component that ends inside the segment is prepared over the samples it
// has there. When the kernel fails, the arrays hold the prepared samples.
// `table` as for prepare_samples.
FftOutcome segment_spectrum(const Record& record, const SegmentPlan& plan, std::size_t index,
                            std::span<double> real, std::span<double> imaginary,
                            std::span<const double> table = {});

// One segment's spectrum as for_each_segment hands it on.
struct Segment {
    std::size_t index = 0;
    std::size_t start = 0;           // its first sample
    std::span<double> real;          // transform_length values
    std::span<double> imaginary;
    FftOutcome kernel = FftOutcome::done;
};

// Each segment that lies wholly within the record, in turn, through one
// pair of arrays, to `use`, which may change them; false from it stops.
// Returns the segments handed on. (The one segment of whole_record, over
// samples zero filled to its length, is segment_spectrum's index 0.)
std::size_t for_each_segment(const Record& record, const SegmentPlan& plan,
                             const std::function<bool(const Segment&)>& use);

}  // namespace transform
