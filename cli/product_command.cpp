// multiply: the point-by-point product of two data files, read as the
// menus' product reads them.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/number_stream.h"
#include "datafile/product_file.h"
#include "transform/multiply.h"

namespace cli {
namespace {

int run_multiply(const Job& job) {
    const platform::FileDescriptor first_file = open_input(job, job.inputs[0]);
    if (first_file.fd < 0) return failed;
    const platform::FileDescriptor second_file = open_input(job, job.inputs[1]);
    if (second_file.fd < 0) return failed;
    datafile::TextStream first = datafile::stream_over_descriptor(first_file.fd);
    datafile::TextStream second = datafile::stream_over_descriptor(second_file.fd);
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
        {"multiply", "The point-by-point product of two data files.", "FILE SECOND", 2, 2, 1, {}, run_multiply},
    };
    return rows;
}

}  // namespace cli
