/*
 * Multiplies two text streams value by value, one reader per stream, both advancing in step.
 */
#include "transform/multiply.h"

#include "datafile/product_file.h"

namespace transform {

std::vector<double> read_products(datafile::TextStream& first, datafile::TextStream& second, int count) {
    // count must not be negative: the cast would turn it into a huge size.
    std::vector<double> products(static_cast<std::size_t>(count));
    datafile::ProductValues first_values{first};
    datafile::ProductValues second_values{second};
    for (double& product : products) {
        const double a = datafile::next_product_value(first_values);
        product = a * datafile::next_product_value(second_values);
    }
    return products;
}

}  // namespace transform
