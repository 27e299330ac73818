// Why a job cannot run on its data, as one vocabulary for every face: each
// check returns a named refusal (with the numbers its words name), and the
// menus and the command line each say it in their own words. A face asks
// each check where its dialogue needs it.
#pragma once

#include <cstddef>
#include <optional>

#include "settings/settings.h"
#include "transform/fft.h"

namespace transform {

enum class Refusal {
    none,
    empty_result,          // one point, halved by the positive-only layout: a file of 0 points
    different_sizes,       // two inputs that pad to different sizes
    one_point_filter,      // one point has no frequency spacing to place a cutoff on
    bad_rolloff_base,      // the initialization file's rolloff base is not above 0 and other than 1
    cutoff_above_nyquist,  // the cutoff is not below the Nyquist frequency
    no_point_count,        // a product's input does not begin with its count
    different_counts,      // the two counts of a product differ
    count_out_of_range,    // a product's count is not from 1 to the limit
};

// A refusal and the numbers its words name.
struct Refused {
    Refusal reason = Refusal::none;
    double number = 0.0;   // bad_rolloff_base: the base
    long long count = 0;   // count_out_of_range: the files' count
    long long limit = 0;   // count_out_of_range: the most points a product takes

    explicit operator bool() const { return reason != Refusal::none; }
};

// A run whose result would hold no points.
Refused check_points_left(std::size_t count, Direction direction, settings::FreqLayout freq_layout);
// Two inputs pad to the same power of two (100 and 120 points both make 128).
Refused check_same_size(std::size_t first_n, std::size_t second_n);
// The data and the initialization file make a filter: at least two points,
// a rolloff base measured in powers of which the distance from the cutoff
// is finite (a base of 1, or one not above 0, would fill the result with
// NaN or infinities).
Refused check_filter(std::size_t count, double rolloff_base);
Refused check_cutoff(double cutoff, double nyquist);
// The counts of a product's two inputs (empty where it could not be read).
Refused check_product_counts(std::optional<long long> first, std::optional<long long> second, long long limit);

}  // namespace transform
