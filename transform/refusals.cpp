/*
 * Each check tests one precondition of a job and returns the first refusal that applies, or an
 * empty Refused, which converts to false.
 */
#include "transform/refusals.h"

#include <cmath>

#include "transform/pipeline.h"

namespace transform {

Refused check_points_left(std::size_t count, Direction direction, settings::FreqLayout freq_layout) {
    if (result_count(count, direction, freq_layout) == 0) return {Refusal::empty_result};
    return {};
}

Refused check_same_size(std::size_t first_n, std::size_t second_n) {
    if (first_n != second_n) return {Refusal::different_sizes};
    return {};
}

Refused check_filter(std::size_t count, double rolloff_base) {
    if (count < 2) return {Refusal::one_point_filter};
    // Written as a negated conjunction so that a NaN base, for which each comparison is false, is
    // refused too. Bases of 2 or 0.5 pass.
    if (!(rolloff_base > 0.0 && rolloff_base != 1.0 && !std::isinf(rolloff_base)))
        return {Refusal::bad_rolloff_base, rolloff_base};
    return {};
}

Refused check_cutoff(double cutoff, double nyquist) {
    if (!(cutoff < nyquist)) return {Refusal::cutoff_above_nyquist};
    return {};
}

Refused check_product_counts(std::optional<long long> first, std::optional<long long> second, long long limit) {
    if (!first || !second) return {Refusal::no_point_count};
    if (*first != *second) return {Refusal::different_counts};
    // The counts are equal by now, so the first stands for both; 0.0 fills the unused number.
    if (*first < 1 || *first > limit) return {Refusal::count_out_of_range, 0.0, *first, limit};
    return {};
}

}  // namespace transform
