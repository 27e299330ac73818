/*
 * Turns the import options into a number of points to take and into the messages that refuse or
 * shorten an import. An empty string means go on; other text is the refusal. count_refusal judges
 * the options alone, while range_refusal needs the number of points found and adds a notice only
 * when it accepts.
 */
#include "datafile/point_range.h"

#include <algorithm>

#include "datafile/number_text.h"

namespace datafile {

std::string rate_notice(double rate, double interval) {
    std::string text = "sample rate ";
    append_shortest(text, rate);
    text += " Hz: sampling interval ";
    append_shortest(text, interval);
    return text + " s";
}

std::size_t points_to_keep(const ImportOptions& options) {
    return options.count ? std::min(*options.count, options.point_limit) : options.point_limit;
}

std::string count_refusal(const ImportOptions& options) {
    if (!options.count) return {};
    if (*options.count == 0) return "--count 0 takes no points";
    if (*options.count <= options.point_limit) return {};
    return "--count " + std::to_string(*options.count) + " asks for more than the " +
           std::to_string(options.point_limit) + " points a data file can hold";
}

std::string range_refusal(std::size_t total, const ImportOptions& options,
                          std::vector<std::string>& notices, bool more) {
    // With `more`, total must be at least 1 or this wraps; 101 is told as "more than 100".
    const std::size_t shown = more ? total - 1 : total;
    const std::string held = std::string("the file holds ") + (more ? "more than " : "") + std::to_string(shown) +
                             " point" + (shown == 1 ? "" : "s");
    // Tested first so that the unsigned subtraction below cannot wrap; an empty file is refused
    // even at --from 0.
    if (options.from >= total) {
        return "--from " + std::to_string(options.from) + " is past the end: " + held +
               ", numbered from 0";
    }
    const std::size_t left = total - options.from;
    if (!options.count && left > options.point_limit) {
        std::string where = options.from == 0 ? "" : " from point " + std::to_string(options.from) + " on";
        return held + where + "; at most " + std::to_string(options.point_limit) +
               " can be imported: take a range with --from and --count";
    }
    // With 100 points, --from 95 and --count 10, left is 5: a notice, not a refusal.
    if (options.count && left < *options.count) {
        notices.push_back("the file ends after " + std::to_string(left) + " of the " +
                          std::to_string(*options.count) + " points asked for");
    }
    return {};
}

}  // namespace datafile
