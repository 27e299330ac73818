#include "datafile/data_file.h"

// Stand-ins until the data-file reader and writer are in place.
namespace datafile {

std::optional<LoadedData> load_data_file(const std::string&) { return std::nullopt; }
WriteOutcome write_data_file(const std::string&, std::span<const double>, std::int16_t) {
    return WriteOutcome::declined;
}
void find_min_max(std::span<const double> values, std::int16_t count, double& minimum,
                  double& maximum) {
    minimum = maximum = values[0];
    for (std::int16_t i = 1; i < count; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
}
bool file_exists(const std::string&) { return false; }
void save_components(std::span<const double>, std::span<const double>, std::int16_t, std::int16_t) {}
std::string component_name(std::int16_t, std::int16_t) { return "Real"; }

}  // namespace datafile
