// lowpass and highpass: the filters of time-domain data, with the filter's
// response on request.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/subcommands.h"
#include "transform/jobs.h"

namespace cli {
namespace {

// The filter's flags: misused when the cutoff or the rolloff is missing,
// the sampling frequency given twice, or there are more than two response
// files. Without the sampling frequency the input must give it.
bool filter_flags_given(const Job& job) {
    const SamplingFlags& sampling = job.sampling;
    if (sampling_flags_given(sampling) > 1) {
        report(job, "--rate, --interval and --nyquist each give the sampling frequency: give one");
        return false;
    }
    if (!job.filter.cutoff || !job.filter.rolloff) {
        report(job, "needs --rate HZ (or --interval S or --nyquist F), --cutoff F and --rolloff R");
        return false;
    }
    if (job.filter.responses.size() > 2) {
        report(job, "one response file too many: '" + shown_output(job.filter.responses[2]) + "'");
        return false;
    }
    return true;
}

// The settings of a filter of `count` points; empty after the message when
// the data or the initialization file cannot make one.
std::optional<transform::FilterSettings> filter_settings(const Job& job, transform::FilterKind kind,
                                                         std::size_t count, double nyquist) {
    const double base = job.options.rolloff_base;
    if (refused(job, transform::check_filter(count, base))) return std::nullopt;
    transform::FilterSettings settings;
    settings.kind = kind;
    settings.nyquist = nyquist;
    settings.cutoff = *job.filter.cutoff;
    settings.rolloff = *job.filter.rolloff;
    settings.rolloff_base = base;
    settings.min_phase_amplitude = job.options.min_phase_amplitude;
    if (refused(job, transform::check_cutoff(settings.cutoff, settings.nyquist))) return std::nullopt;
    return settings;
}

// The response as the menus' response file: amplitude, then zero phase.
int write_response(const Job& job, const transform::FilterResult& result) {
    const std::vector<double> phase(result.response.size(), 0.0);
    const transform::ResponseView view = transform::response_view(result.response, phase, job.options.freq_layout);
    const std::vector<std::string>& responses = job.filter.responses;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        const std::span<const double> values = i == 0 ? view.amplitude : view.phase;
        const datafile::Digits digits = job.digits.value_or(datafile::Digits{});
        if (!write_output(job, responses[i], data_file_pieces(values, view.count, digits, jobs_of(job)), "data file"))
            return failed;
    }
    return succeeded;
}

int run_filter(const Job& job, transform::FilterKind kind) {
    if (!filter_flags_given(job)) return misused;
    std::optional<Input> input = read_input(job, job.inputs[0]);
    if (!input) return failed;
    // As the menus halve the sampling frequency typed; a sound file or a
    // time column gives its own.
    const std::optional<double> step = time_step(job.sampling);
    const std::optional<double> nyquist = job.sampling.nyquist ? job.sampling.nyquist
                                          : step               ? std::optional<double>(1.0 / (2.0 * *step))
                                          : input->interval    ? std::optional<double>(1.0 / (2.0 * *input->interval))
                                                               : std::nullopt;
    if (!nyquist) {
        report(job, "needs --rate HZ (or --interval S or --nyquist F): " + shown_input(job.inputs[0]) +
                        " gives no sampling rate");
        return misused;
    }
    const datafile::LoadedData& loaded = input->data;
    const std::optional<transform::FilterSettings> settings = filter_settings(job, kind, loaded.n, *nyquist);
    if (!settings) return failed;
    const transform::FilterResult result = transform::filter_job(loaded.values, loaded.n, *settings);
    const transform::JobResult& filtered = result.filtered;
    if (kernel_failed(job, filtered)) return failed;
    if (!job.filter.responses.empty() && !finite_result(job, result.response)) return failed;
    if (write_components(job, filtered.data.first, filtered.data.second, filtered.count) != succeeded)
        return failed;
    return write_response(job, result);
}

int run_lowpass(const Job& job) { return run_filter(job, transform::FilterKind::low_pass); }
int run_highpass(const Job& job) { return run_filter(job, transform::FilterKind::high_pass); }

bool set_cutoff(std::string_view value, Job& job) { return set_positive(value, job.filter.cutoff); }
bool set_rolloff(std::string_view value, Job& job) { return set_positive(value, job.filter.rolloff); }

bool set_response(std::string_view value, Job& job) {
    job.filter.responses.emplace_back(value);
    return !value.empty();
}

// In the order the help lists them.
std::vector<Flag> filter_flags() {
    return flags::with_input({flags::layout(),
            flags::min_phase(),
            flags::rate(),
            flags::interval(),
            flags::nyquist(),
            {"--cutoff", "F", "cutoff frequency of the filter, in Hz", nullptr, set_cutoff},
            {"--rolloff", "R", "rolloff of the filter, in dB per decade (or per octave, as korvane.cnf says)",
             nullptr, set_rolloff},
            {"--response", "FILE",
             "also write the filter's amplitude response to FILE; a second --response writes its phase", nullptr,
             set_response},
            flags::digits(), flags::jobs()});
}

}  // namespace

std::span<const Subcommand> filter_subcommands() {
    static const Subcommand rows[] = {
        {"lowpass", "Low-pass filtered time-domain real data.", "FILE", 1, 1, 2, filter_flags(), run_lowpass},
        {"highpass", "High-pass filtered time-domain real data.", "FILE", 1, 1, 2, filter_flags(), run_highpass},
    };
    return rows;
}

}  // namespace cli
