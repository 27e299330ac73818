// Steps the analysis commands share: the zero second component, the form
// of their results, and the options a command overrides for its own
// duration.
#pragma once

#include <cstdint>

#include "datafile/data_file.h"
#include "settings/settings.h"
#include "transform/pipeline.h"

namespace transform {

// count zeros; a failed allocation ends the program with the memory message.
datafile::ComponentArray zero_component(std::int16_t count);

// The form transform_data gives the data under the options as they stand.
ResultForm current_form();

// A run whose result would hold no points (one point, halved by the
// positive-only layout) is refused with a message and a key before anything
// is saved: a data file of 0 points could not be read back. True when refused.
bool refuse_empty_result(std::int16_t count, std::int16_t direction);

// Keeps the user's freq_layout and coord_system and puts them back when it
// goes out of scope, on every way out of a command.
class SavedLayout {
public:
    SavedLayout()
        : freq_layout_(settings::options.freq_layout), coord_system_(settings::options.coord_system) {}
    ~SavedLayout() {
        settings::options.freq_layout = freq_layout_;
        settings::options.coord_system = coord_system_;
    }
    SavedLayout(const SavedLayout&) = delete;
    SavedLayout& operator=(const SavedLayout&) = delete;

    std::int16_t freq_layout() const { return freq_layout_; }

private:
    std::int16_t freq_layout_;
    std::int16_t coord_system_;
};

}  // namespace transform
