/*
 * Runs transforms, power spectra and the filter in the arrays of the result they return. A forward
 * job passes the record through segment_spectrum and then lay_out_spectrum; inverse transforms and
 * the filter go through transform_data instead. The power spectra are forward jobs whose complex
 * points are then reduced to real values in the first component. Forward jobs report a refused
 * length or a failed kernel in the result's fields, so a caller has to read those along with
 * count.
 */
#include "transform/jobs.h"

#include <algorithm>
#include <cmath>

#include "transform/filter.h"
#include "transform/segments.h"

namespace transform {

namespace {

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 leaves 4. Zero has no set bit and
// would pass, hence the separate test.
bool power_of_two(std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The spectrum of the whole record (length points) in result's data set,
// laid out as the form says; the record may lie in that data set itself.
void put_whole_spectrum(JobResult& result, const Record& record, std::size_t length, const Preparation& preparation,
                        const ResultForm& form) {
    const FftOutcome kernel =
        segment_spectrum(record, whole_record(length, preparation), 0, result.data.first, result.data.second);
    // The layout steps run whatever the kernel reported, so count is set even when the data went
    // untransformed.
    result.count = lay_out_spectrum(result.data.first, result.data.second, length, form);
    result.kernel_failures = kernel == FftOutcome::no_tables ? 1 : 0;
    result.count_refused = kernel == FftOutcome::refused;
}

// The one segment of the whole record, laid out as the form says.
JobResult forward_job(const JobInput& input, const ResultForm& form) {
    JobResult result{make_data_set(input.length), 0};
    // The transform of a data set takes a power of two of points only.
    if (!power_of_two(input.length)) {
        // count stays 0 here, so the loops of the power jobs run over nothing.
        result.count_refused = true;
        return result;
    }
    put_whole_spectrum(result, {input.first, input.second}, input.length, input.preparation, form);
    return result;
}

}  // namespace

JobResult forward_job_in_place(std::vector<double>&& values, std::size_t points, std::size_t length,
                               const Preparation& preparation, const ResultForm& form) {
    // This branch comes before values is moved from, so samples can still point into it while
    // forward_job runs and refuses the length.
    if (!power_of_two(length)) {
        const std::span<const double> samples(values.data(), std::min(points, values.size()));
        return forward_job({samples, {}, length, preparation}, form);
    }
    // The data set takes over the memory first, so that samples below views the result's own array
    // and not the vector that was given up.
    JobResult result{adopt_data_set(std::move(values), length), 0};
    // The samples are prepared where they lie: each is read before it is written.
    const std::span<const double> samples = result.data.first.first(std::min(points, length));
    put_whole_spectrum(result, {samples, {}}, length, preparation, form);
    return result;
}

JobResult transform_job(const JobInput& input, Direction direction, const ResultForm& form) {
    if (direction == Direction::forward) return forward_job(input, form);
    JobResult result{make_data_set(input.length, input.first, input.second), 0};
    const Transformed done = transform_data(result.data.first, result.data.second, input.length, direction, form);
    result.count = done.count;
    result.kernel_failures = done.kernel_failed ? 1 : 0;
    result.count_refused = done.count_refused;
    return result;
}

JobResult transform_job(std::span<const double> first, std::span<const double> second,
                        std::size_t count, Direction direction, const ResultForm& form) {
    return transform_job(JobInput{first, second, count, {}}, direction, form);
}

JobResult auto_power_job(std::span<const double> values, std::size_t count, const ResultForm& form) {
    return auto_power_job(JobInput{values, {}, count, {}}, form);
}

JobResult cross_power_job(std::span<const double> first, std::span<const double> second,
                          std::size_t count, const ResultForm& form) {
    return cross_power_job(JobInput{first, second, count, {}}, form);
}

// The sum of squares needs rectangular parts: with a polar form it would mix amplitude and phase.
// Points from result.count up are not converted.
JobResult auto_power_job(const JobInput& input, const ResultForm& form) {
    JobResult result = forward_job({input.first, {}, input.length, input.preparation}, form);
    const std::span<double> real = result.data.first;
    const std::span<double> imaginary = result.data.second;
    for (std::size_t i = 0; i < result.count; ++i) {
        real[i] = real[i] * real[i] + imaginary[i] * imaginary[i];
        imaginary[i] = 0.0;
    }
    return result;
}

JobResult cross_power_job(const JobInput& input, const ResultForm& form) {
    JobResult x = forward_job({input.first, {}, input.length, input.preparation}, form);
    const JobResult y = forward_job({input.second, {}, input.length, input.preparation}, form);
    x.kernel_failures += y.kernel_failures;
    x.count_refused = x.count_refused || y.count_refused;
    // Re(X * conj(Y)): the product of the first transform with the conjugate of the second.
    for (std::size_t i = 0; i < x.count; ++i) {
        // With X = 1 + 2i and Y = 3 + 4i this gives 1 * 3 + 2 * 4 = 11. The imaginary part is read
        // here, so it is zeroed only afterwards.
        x.data.first[i] = x.data.first[i] * y.data.first[i] + x.data.second[i] * y.data.second[i];
        x.data.second[i] = 0.0;
    }
    return x;
}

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
    // Both arrays are centred, so index i is the same frequency in each.
    for (std::size_t i = 0; i < spectrum.count; ++i) data.data.first[i] = result.response[i] * data.data.first[i];
    // Passing the same form makes the inverse undo the swap and the polar step; the centred layout
    // keeps spectrum.count equal to count.
    const Transformed back =
        transform_data(data.data.first, data.data.second, spectrum.count, Direction::inverse, form);
    data.count = back.count;
    data.kernel_failures = int{spectrum.kernel_failed} + int{back.kernel_failed};
    return result;
}

// The view borrows both arrays, which must outlive it. With 8 gains the positive-only view starts
// at index 4, frequency 0, and holds 4 points.
ResponseView response_view(const std::vector<double>& response, std::span<const double> phase,
                           settings::FreqLayout user_layout) {
    const std::span<const double> all(response);
    if (user_layout == settings::FreqLayout::centred) return {all, phase.first(all.size()), all.size()};
    const std::size_t half = all.size() / 2;
    return {all.subspan(half), phase.subspan(half, all.size() - half), half};
}

}  // namespace transform
