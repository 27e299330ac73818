/*
 * Runs the analysis commands as chains of transforms on data sets made from the input spans. The
 * power jobs go through transform_job, while filter_job calls transform_data directly to go
 * forward and back in place on one data set. Loops after a transform run to the count it returned,
 * since a forward result is halved unless its layout is centred. Kernel failures are counted for
 * the caller and do not stop a job.
 */
#include "transform/jobs.h"

#include <cmath>

#include "transform/filter.h"

namespace transform {

JobResult transform_job(std::span<const double> first, std::span<const double> second,
                        std::size_t count, Direction direction, const ResultForm& form) {
    JobResult result{make_data_set(count, first, second), 0};
    const Transformed done = transform_data(result.data.first, result.data.second, count, direction, form);
    result.count = done.count;
    result.kernel_failures = done.kernel_failed ? 1 : 0;
    return result;
}

// The form must not be polar: the sum of squares needs real and imaginary parts, and a polar
// transform leaves amplitude and phase in the two arrays.
JobResult auto_power_job(std::span<const double> values, std::size_t count, const ResultForm& form) {
    JobResult result = transform_job(values, {}, count, Direction::forward, form);
    const std::span<double> real = result.data.first;
    const std::span<double> imaginary = result.data.second;
    for (std::size_t i = 0; i < result.count; ++i) {
        real[i] = real[i] * real[i] + imaginary[i] * imaginary[i];
        imaginary[i] = 0.0;
    }
    return result;
}

JobResult cross_power_job(std::span<const double> first, std::span<const double> second,
                          std::size_t count, const ResultForm& form) {
    JobResult x = transform_job(first, {}, count, Direction::forward, form);
    const JobResult y = transform_job(second, {}, count, Direction::forward, form);
    x.kernel_failures += y.kernel_failures;
    // Re(X * conj(Y)): the product of the first transform with the conjugate of the second.
    for (std::size_t i = 0; i < x.count; ++i) {
        // Reads both parts of x before the next line clears the imaginary one. X = 1 + 2i and Y =
        // 3 + 4i give 1 * 3 + 2 * 4 = 11.
        x.data.first[i] = x.data.first[i] * y.data.first[i] + x.data.second[i] * y.data.second[i];
        x.data.second[i] = 0.0;
    }
    return x;
}

// NaN fails the first comparison, so it is refused too.
bool valid_rolloff_base(double base) { return base > 0.0 && base != 1.0 && !std::isinf(base); }

FilterResult filter_job(std::span<const double> values, std::size_t count,
                        const FilterSettings& settings) {
    // The filter works on the centred amplitude and phase of the spectrum.
    const ResultForm form{settings::FreqLayout::centred, settings::CoordSystem::polar,
                          settings.min_phase_amplitude};
    FilterResult result{{make_data_set(count, values), count}, std::vector<double>(count, 0.0)};
    const int sign = settings.kind == FilterKind::low_pass ? -1 : 1;
    filter_response(result.response, count, sign, settings.nyquist, settings.cutoff, settings.rolloff,
                    settings.rolloff_base);
    JobResult& data = result.filtered;
    const Transformed spectrum = transform_data(data.data.first, data.data.second, count, Direction::forward, form);
    // Scales the amplitude and leaves the phase alone. Index i means the same frequency in both
    // arrays because both are centred, which also keeps the full count for the way back.
    for (std::size_t i = 0; i < spectrum.count; ++i) data.data.first[i] = result.response[i] * data.data.first[i];
    const Transformed back =
        transform_data(data.data.first, data.data.second, spectrum.count, Direction::inverse, form);
    data.count = back.count;
    data.kernel_failures = int{spectrum.kernel_failed} + int{back.kernel_failed};
    return result;
}

ResponseView response_view(const std::vector<double>& response, std::span<const double> phase,
                           settings::FreqLayout user_layout) {
    const std::span<const double> all(response);
    // The spans refer to the caller's arrays, which must outlive the view. Frequency 0 sits at
    // index half, so 8 points in the positive-only layout give entries 4 to 7 and a count of 4.
    if (user_layout == settings::FreqLayout::centred) return {all, phase.first(all.size()), all.size()};
    const std::size_t half = all.size() / 2;
    return {all.subspan(half), phase.subspan(half, all.size() - half), half};
}

}  // namespace transform
