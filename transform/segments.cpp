#include "transform/segments.h"

#include <algorithm>
#include <vector>

#include "transform/data_set.h"

namespace transform {
namespace {

// One component's samples of the segment into `out`, prepared, zeros after.
void prepare_component(std::span<const double> samples, const SegmentPlan& plan, std::size_t start,
                       std::span<double> out, std::span<const double> table) {
    const std::size_t begin = std::min(start, samples.size());
    const std::size_t taken = std::min(plan.length, samples.size() - begin);
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(begin), taken, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(taken), out.begin() + static_cast<std::ptrdiff_t>(plan.transform_length),
              0.0);
    if (taken > 0) prepare_samples(out.first(taken), plan.preparation, table);
}

}  // namespace

SegmentPlan whole_record(std::size_t length, const Preparation& preparation) {
    return {length, 0, length, preparation};
}

std::size_t segment_count(std::size_t samples, const SegmentPlan& plan) {
    if (plan.length == 0 || plan.overlap >= plan.length || samples < plan.length) return 0;
    return (samples - plan.overlap) / (plan.length - plan.overlap);
}

FftOutcome segment_spectrum(const Record& record, const SegmentPlan& plan, std::size_t index,
                            std::span<double> real, std::span<double> imaginary, std::span<const double> table) {
    if (real.size() < plan.transform_length || imaginary.size() < plan.transform_length ||
        plan.transform_length < plan.length)
        return FftOutcome::refused;
    const std::size_t start = segment_start(index, plan);
    prepare_component(record.real, plan, start, real, table);
    prepare_component(record.imaginary, plan, start, imaginary, table);
    return fft(real, imaginary, plan.transform_length, Direction::forward);
}

std::size_t for_each_segment(const Record& record, const SegmentPlan& plan,
                             const std::function<bool(const Segment&)>& use) {
    const std::size_t samples = std::max(record.real.size(), record.imaginary.size());
    const std::size_t count = segment_count(samples, plan);
    if (count == 0) return 0;
    DataSet buffers = make_data_set(plan.transform_length);
    const std::vector<double> table = window_table(plan.preparation.window, plan.length);
    std::size_t handed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Segment segment{i, segment_start(i, plan), buffers.first, buffers.second,
                              segment_spectrum(record, plan, i, buffers.first, buffers.second, table)};
        ++handed;
        if (!use(segment)) break;
    }
    return handed;
}

}  // namespace transform
