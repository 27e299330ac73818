// multiply: the point-by-point product of two data files, read as the
// menus' product reads them; any other input as import reads it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/input_kind.h"
#include "datafile/number_stream.h"
#include "datafile/product_file.h"
#include "transform/multiply.h"

namespace cli {
namespace {

// The product of inputs that are not both data files: each read as every
// command reads it, the counts compared as the product compares them.
int multiply_imported(const Job& job, datafile::TextStream& first_stream, datafile::TextStream& second_stream) {
    const std::optional<Input> first = read_stream_input(job, first_stream, shown_input(job.inputs[0]));
    if (!first) return failed;
    const std::optional<Input> second = read_stream_input(job, second_stream, shown_input(job.inputs[1]));
    if (!second) return failed;
    const auto count_of = [](const Input& input) { return std::optional<long long>(input.count); };
    if (refused(job, transform::check_product_counts(count_of(*first), count_of(*second), point_limit))) return failed;
    std::vector<double> products(first->count);
    for (std::size_t i = 0; i < products.size(); ++i) products[i] = first->data.values[i] * second->data.values[i];
    if (!finite_result(job, products)) return failed;
    return write_output(job, output_name(job, 0), datafile::product_file_text(products), "output file") ? succeeded
                                                                                                        : failed;
}

int run_multiply(const Job& job) {
    const platform::FileDescriptor first_file = open_input(job, job.inputs[0]);
    if (first_file.fd < 0) return failed;
    const platform::FileDescriptor second_file = open_input(job, job.inputs[1]);
    if (second_file.fd < 0) return failed;
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
    if (datafile::input_kind(first) != datafile::InputKind::data_file ||
        datafile::input_kind(second) != datafile::InputKind::data_file) {
        return multiply_imported(job, first, second);
    }
    // Counts of any size, so that one too large gets the size message and a
    // negative one is named as such.
    const std::optional<long long> first_count = datafile::read_wide_product_count(first);
    const std::optional<long long> second_count = datafile::read_wide_product_count(second);
    if ((first_count && *first_count < 0) || (second_count && *second_count < 0)) {
        report(job, "A data file begins with a negative number of points (" +
                        std::to_string(std::min(first_count.value_or(0), second_count.value_or(0))) + ").");
        return failed;
    }
    // The menus' limit is the product block's 16-bit size; the command line
    // takes what every other command takes.
    if (refused(job, transform::check_product_counts(first_count, second_count, point_limit))) return failed;
    const std::vector<double> products = transform::read_products(first, second, static_cast<int>(*first_count));
    if (!finite_result(job, products)) return failed;
    return write_output(job, output_name(job, 0), datafile::product_file_text(products), "output file")
               ? succeeded
               : failed;
}

}  // namespace

std::span<const Subcommand> product_subcommands() {
    static const Subcommand rows[] = {
        {"multiply", "The point-by-point product of two data files.", "FILE SECOND", 2, 2, 1, flags::with_input({}),
         run_multiply},
    };
    return rows;
}

}  // namespace cli
