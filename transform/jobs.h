// The analysis commands as jobs: inputs and options in, result arrays out.
// The menus and the command line both run them; nothing here talks to the
// user, and the checks a command makes before it runs are separate
// predicates, so that each face asks them where its dialogue needs them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "transform/data_set.h"
#include "transform/pipeline.h"
#include "transform/window.h"

namespace transform {

// A job's result: `count` points of each component of `data`, and how many
// of its transforms the kernel could not run for want of memory for its
// tables (each one the caller reports; the data then went untransformed),
// or refused for their count (never a data file's power of two).
struct JobResult {
    DataSet data;
    std::size_t count = 0;
    int kernel_failures = 0;
    bool count_refused = false;
};

// What a transform or a spectrum is made of: the samples of two components
// (the real and imaginary parts of a transform's data, the two records of
// a cross spectrum; an empty one is zeros), the transform length they are
// zero filled to (at least as long as either), and how the samples are
// prepared before a forward transform (an inverse transform takes them as
// they are).
struct JobInput {
    std::span<const double> first;
    std::span<const double> second;
    std::size_t length = 0;
    Preparation preparation;
};

// A forward or inverse transform of `count` points of first and second (an
// empty second is all zeros). With the power form an inverse transform is
// the correlation of a power spectrum, lag 0 at index count/2.
// The forward transform is the one segment of the whole record
// (transform/segments.h).
JobResult transform_job(const JobInput& input, Direction direction, const ResultForm& form);
JobResult transform_job(std::span<const double> first, std::span<const double> second,
                        std::size_t count, Direction direction, const ResultForm& form);

// The forward transform of one real component worked out in the memory of
// its values (padded to length, the first `points` of them the samples),
// which the result's first component becomes: the same result as
// transform_job's on them, without a copy of the input.
JobResult forward_job_in_place(std::vector<double>&& values, std::size_t points, std::size_t length,
                               const Preparation& preparation, const ResultForm& form);

// The auto-power spectrum |X|^2 of real data (input.first), in the layout
// of the form.
JobResult auto_power_job(const JobInput& input, const ResultForm& form);
JobResult auto_power_job(std::span<const double> values, std::size_t count, const ResultForm& form);

// The cross-power spectrum Re(X conj(Y)) of two real data sets of `count`
// points each.
JobResult cross_power_job(const JobInput& input, const ResultForm& form);
JobResult cross_power_job(std::span<const double> first, std::span<const double> second,
                          std::size_t count, const ResultForm& form);

enum class FilterKind { low_pass, high_pass };

struct FilterSettings {
    FilterKind kind = FilterKind::low_pass;
    double nyquist = 0.0;       // half the sampling frequency, Hz
    double cutoff = 0.0;        // Hz, below the Nyquist frequency
    double rolloff = 0.0;       // dB per decade or per octave
    double rolloff_base = 10.0; // 10 for decades, 2 for octaves
    double min_phase_amplitude = 0.0;
};

// (transform/refusals.h checks the data and settings first.)
struct FilterResult {
    JobResult filtered;                // real and imaginary time-domain data
    std::vector<double> response;      // the gain, centred layout
};

// Filters `count` points of real time-domain data: its spectrum's
// amplitudes times the filter's gain, transformed back.
FilterResult filter_job(std::span<const double> values, std::size_t count,
                        const FilterSettings& settings);

// The filter's response as a polar frequency-domain data set (zero phase):
// all of it in the centred layout, or from frequency 0 up for the
// positive-only one. `phase` must hold response.size() zeros.
struct ResponseView {
    std::span<const double> amplitude;
    std::span<const double> phase;
    std::size_t count = 0;
};
ResponseView response_view(const std::vector<double>& response, std::span<const double> phase,
                           settings::FreqLayout user_layout);

}  // namespace transform
