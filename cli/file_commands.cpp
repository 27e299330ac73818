// list, import and export: a data file as a printer listing, columns of
// text or a sound file as a data file, and data files as columns of text.
#include <unistd.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "datafile/data_export.h"
#include "datafile/data_import.h"
#include "output/printer_listing.h"

namespace cli {
namespace {

// The axis of `count` points that --interval or --rate (time-domain data)
// or --nyquist (frequency-domain data) gives; one of them is given.
// Without a flag, the sampling interval a sound file or a time column
// gives makes the time axis.
std::optional<double> job_time_step(const Job& job, const Input& input) {
    // A flag wins over the interval the input carries: --rate 48000 gives a step of 1/48000 s even
    // if the file states another.
    if (const std::optional<double> step = time_step(job.sampling)) return step;
    // --nyquist declares frequency-domain data, so it hides an interval the input carries. An
    // empty result therefore means "no time axis", which covers both --nyquist and nothing known
    // at all.
    return job.sampling.nyquist ? std::nullopt : input.interval;
}

// Also answers frequency when neither a flag nor the input gives an axis, so callers rule that
// case out first.
output::Domain flagged_domain(const Job& job, const Input& input) {
    return job_time_step(job, input) ? output::Domain::time : output::Domain::frequency;
}

// Needs a sampling flag or an interval in the input: with neither, the empty nyquist would be
// dereferenced. run_list returns early in that case and run_export skips the call.
output::Axis flagged_axis(const Job& job, const Input& input, std::size_t count) {
    const std::optional<double> step = job_time_step(job, input);
    return output::listing_axis(flagged_domain(job, input), step ? *step : *job.sampling.nyquist, count,
                                job.options.freq_layout);
}

// Worded to fit both refusals in run_list: too many flags, and none where the input gives no
// interval either.
constexpr const char* axis_needed =
    "needs one of --interval S or --rate HZ (time-domain data) and --nyquist F (frequency-domain data)";

// The axis is checked in two stages around the read: a clash of flags before it, a missing axis
// after it.
int run_list(const Job& job) {
    if (sampling_flags_given(job.sampling) > 1) {
        report(job, axis_needed);
        return misused;
    }
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    // No flag is an error only now, because a sound file or a time column may have brought its own
    // interval.
    if (sampling_flags_given(job.sampling) == 0 && !input->interval) {
        report(job, axis_needed);
        return misused;
    }
    const datafile::LoadedData& loaded = input->data;
    const output::Domain domain = flagged_domain(job, *input);
    const output::Axis axis = flagged_axis(job, *input, loaded.n);
    // Values and axis are both checked before write_output is called, so a refused input never
    // gets as far as the output.
    if (!finite_input(job, job.inputs[0], input->samples()) || !finite_axis(job, axis.start, axis.step, loaded.n)) {
        return failed;
    }
    // Streamed: a listing takes about 27 bytes a point.
    const platform::ContentProducer listing = [&](const platform::ContentSink& sink) {
        // The lambda holds references to locals of this function, and `loaded` itself refers into
        // `input`; all of them must outlive the write_output call below.
        return output::put_listing_text(job.inputs[0], loaded.values, loaded.n, domain, axis, job.options.precision,
                                        sink);
    };
    return write_output(job, output_name(job, 0), listing, "output file") ? succeeded : failed;
}

// Calls the importer directly, where list and export go through read_input and read_inputs,
// because it also passes on the importer's notices.
int run_import(const Job& job) {
    const std::string& name = job.inputs[0];
    const datafile::ImportOptions options = import_options(job);
    const datafile::Imported imported = name == "-" ? datafile::import_descriptor(STDIN_FILENO, options)
                                                    : datafile::import_file(name, options);
    const std::string shown = shown_input(name);
    if (!imported.error.empty()) {
        report(job, shown + ": " + imported.error);
        return failed;
    }
    if (!finite_result(job, imported.values)) return failed;
    // Notices come after the error and finite checks, so a failed import does not print them.
    for (const std::string& notice : imported.notices) report(job, "notice: " + shown + ": " + notice);
    report(job, "notice: " + shown + ": " + std::to_string(imported.values.size()) + " points");
    // The default that the help row for --digits calls full; run_export repeats it, so the two
    // change together.
    const datafile::Digits digits = job.digits.value_or(datafile::Digits{6, true});
    return write_output(job, output_name(job, 0),
                        data_file_pieces(imported.values, imported.values.size(), digits, jobs_of(job)), "data file")
               ? succeeded
               : failed;
}

// With two inputs, the first alone decides the axis. Cheap flag checks come first, then the read,
// then the checks that need the data, and the output last.
int run_export(const Job& job) {
    const SamplingFlags& sampling = job.sampling;
    if (sampling_flags_given(sampling) > 1) {
        report(job, "give one of --interval or --rate (time-domain data) and --nyquist (frequency-domain data)");
        return misused;
    }
    // --nyquist already rules out a time axis, so this is refused without reading anything.
    if (job.exporting.format == datafile::ExportFormat::sox_dat && sampling.nyquist) {
        report(job, "--format sox-dat holds time-domain data: it needs --rate HZ or --interval S");
        return misused;
    }
    const std::optional<std::vector<Input>> inputs = read_inputs(job, ZeroFill::untold);
    if (!inputs) return failed;
    const Input& first = (*inputs)[0];
    // With --nyquist refused above, an empty step here means no flag was given and the first input
    // carries no interval, which only the read could tell.
    if (job.exporting.format == datafile::ExportFormat::sox_dat && !job_time_step(job, first)) {
        report(job, "--format sox-dat holds time-domain data: it needs --rate HZ or --interval S");
        return misused;
    }
    datafile::ExportOptions options;
    options.format = job.exporting.format;
    options.digits = job.digits.value_or(datafile::Digits{6, true});
    // CSV and TSV may go without an axis: with no flag and no interval, options.axis is left as it
    // was. The condition also meets what flagged_axis needs.
    if (sampling_flags_given(sampling) == 1 || first.interval) {
        const output::Axis axis = flagged_axis(job, first, first.data.n);
        // The axis is laid out for data.n points, but the check covers first.count, the number of
        // values exported from this input.
        if (!finite_axis(job, axis.start, axis.step, first.count)) return failed;
        options.axis = {job_time_step(job, first) ? datafile::AxisName::time : datafile::AxisName::frequency,
                        axis.start, axis.step};
    }
    // One index serves both lists, so the inputs must be in the order of their names for a message
    // to name the right file.
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        if (!finite_input(job, job.inputs[i], (*inputs)[i].samples())) return failed;
    }
    std::vector<std::span<const double>> components;
    for (const Input& input : *inputs) {
        // A view of the first `count` values, not a copy: `inputs` must stay alive and unchanged
        // until the text is written.
        components.push_back(std::span<const double>(input.data.values).first(input.count));
    }
    // Asked before write_output, so a refusal is reported without starting the output.
    if (const std::string refusal = datafile::export_refusal(components, options); !refusal.empty()) {
        report(job, refusal);
        return failed;
    }
    // Streamed: the text of a large export never stands whole in memory.
    const unsigned jobs = jobs_of(job);
    const platform::ContentProducer text = [&](const platform::ContentSink& sink) {
        return datafile::put_export_text(components, options, sink, jobs);
    };
    return write_output(job, output_name(job, 0), text, "output file") ? succeeded : failed;
}

// The match is exact, so "CSV" is refused; a refused value returns false and leaves the format as
// it was.
bool set_format(std::string_view value, Job& job) {
    datafile::ExportFormat& format = job.exporting.format;
    if (value == "csv") format = datafile::ExportFormat::csv;
    else if (value == "tsv") format = datafile::ExportFormat::tsv;
    else if (value == "sox-dat") format = datafile::ExportFormat::sox_dat;
    else return false;
    return true;
}

}  // namespace

std::span<const Subcommand> file_subcommands() {
    // Static because the caller gets only a span, and table() in cli/command_line.cpp keeps
    // pointers to these rows for the rest of the run.
    static const Subcommand rows[] = {
        {"list", "The printer listing, on standard output unless -o.", "FILE", 1, 1, 1,
         flags::with_input({flags::layout(), flags::interval(), flags::rate(), flags::nyquist()}), run_list},
        {"import", "A data file from columns of text (CSV, TSV, sox) or a sound file.", "FILE", 1, 1, 1,
         {flags::column(), flags::channel(), flags::decimal_comma(), flags::check_spacing(), flags::from(),
          flags::count(),
          with_help(flags::digits(), "significant digits of the numbers written, 1 to 17, or full: "
                                     "the shortest text that reads back to the same number (default full)"),
          with_help(flags::jobs(), "threads that read a large text file's rows and format and write the data file, "
                                   "1 to 256 (default: the cores korvane may use); the output is the same with any "
                                   "number")},
         run_import},
        {"export", "CSV, TSV or sox text from data files, with an axis.", "FILE [SECOND]", 1, 2, 1,
         flags::with_input(
             {flags::layout(), flags::interval(), flags::rate(), flags::nyquist(),
              {"--format", "csv|tsv|sox-dat",
               "the layout written: CSV or TSV with a header row, or sox's text format (default csv)", nullptr,
               set_format},
              with_help(flags::digits(), "significant digits of the numbers written, 1 to 17, or full: the "
                                         "shortest text that reads back to the same number (default full)"),
              flags::jobs()}),
         run_export},
    };
    return rows;
}

}  // namespace cli
