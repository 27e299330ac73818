// multiply: the point-by-point product of two data files, read as the
// menus' product reads them.
#include <optional>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/number_stream.h"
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
    const std::optional<int> first_count = transform::read_product_count(first);
    const std::optional<int> second_count = transform::read_product_count(second);
    if (!first_count || !second_count) {
        report(job, "A data file does not begin with a number of points.");
        return failed;
    }
    if (*first_count != *second_count) {
        report(job, "Different size input files.");
        return failed;
    }
    // The menus' limit is the product block's 16-bit size; the command line
    // takes what every other command takes.
    if (*first_count < 1 || static_cast<std::size_t>(*first_count) > point_limit) {
        report(job, "The data files hold " + std::to_string(*first_count) + " points; only 1 to " +
                        std::to_string(point_limit) + " can be multiplied.");
        return failed;
    }
    const std::vector<double> products = transform::read_products(first, second, *first_count);
    return write_output(job, output_name(job, 0), transform::product_file_text(products), "output file")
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
