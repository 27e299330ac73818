/*
 * Turns the arguments of one subcommand into a Job, or into a message on standard error and no
 * Job, and writes the subcommand's help. parse_job first looks for --help, then walks the
 * arguments, finds the Flag for each name and lets that flag's apply function check the value and
 * store it in the Job. The checks of operand counts, streams and files come last, because they
 * need the complete Job. command_help prints the same Flag entries that the parser looks up, so a
 * flag is described and read from one place.
 */
#include "cli/arguments.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/safe_file.h"
#include "platform/utf8.h"

namespace cli {
namespace {

std::string shown_number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Gives the word that set_layout reads back, so the default shown in the help can be typed as it
// stands. The two must change together.
std::string shown_layout(const settings::Options& options) {
    return options.freq_layout == settings::FreqLayout::centred ? "full" : "half";
}

std::string shown_coords(const settings::Options& options) {
    return options.coord_system == settings::CoordSystem::polar ? "polar" : "rect";
}

std::string shown_min_phase(const settings::Options& options) {
    return shown_number(options.min_phase_amplitude);
}

// Each -o adds a name in the order given; check_counts later compares the number with the
// command's limit. An empty name is appended too, but the false result makes parse_job give up the
// whole Job.
bool set_output(std::string_view value, Job& job) {
    job.outputs.emplace_back(value);
    return !value.empty();
}

// The words are matched exactly, without abbreviations or other letter cases, and an unknown word
// leaves the option as it was.
bool set_layout(std::string_view value, Job& job) {
    if (value == "full") job.options.freq_layout = settings::FreqLayout::centred;
    else if (value == "half") job.options.freq_layout = settings::FreqLayout::positive_half;
    else return false;
    return true;
}

bool set_coords(std::string_view value, Job& job) {
    if (value == "rect") job.options.coord_system = settings::CoordSystem::rectangular;
    else if (value == "polar") job.options.coord_system = settings::CoordSystem::polar;
    else return false;
    return true;
}

// Zero and negative numbers are accepted too; infinities, NaN and trailing text are refused by
// finite_number.
bool set_min_phase(std::string_view value, Job& job) {
    const std::optional<double> number = finite_number(value);
    if (!number) return false;
    job.options.min_phase_amplitude = *number;
    return true;
}

// A refused value also empties `into`, which does no harm here because parse_job drops the Job
// when a setter returns false.
bool set_ratio(std::string_view value, std::optional<double>& into) {
    into = positive_ratio(value);
    return into.has_value();
}
// The three sampling flags fill separate fields and do not exclude each other here;
// sampling_flags_given lets a caller count them.
bool set_interval(std::string_view value, Job& job) { return set_ratio(value, job.sampling.interval); }
bool set_nyquist(std::string_view value, Job& job) { return set_ratio(value, job.sampling.nyquist); }
bool set_rate(std::string_view value, Job& job) { return set_ratio(value, job.sampling.rate); }

// Kept as text, since the value may be a column's number or its name in the header.
bool set_column(std::string_view value, Job& job) {
    job.input.column = value;
    return !value.empty();
}

bool set_channel(std::string_view value, Job& job) {
    const std::optional<std::size_t> number = whole_number(value);
    // Channels count from 1, so 0 is refused, and the upper limit keeps the cast to int lossless.
    if (!number || *number == 0 || *number > 1024) return false;
    job.input.channel = static_cast<int>(*number);
    return true;
}

bool set_decimal_comma(std::string_view, Job& job) {
    job.input.decimal_comma = true;
    return true;
}

bool set_check_spacing(std::string_view, Job& job) {
    job.input.check_spacing = true;
    return true;
}

// Unlike --count, this takes 0, which is the first point.
bool set_from(std::string_view value, Job& job) {
    const std::optional<std::size_t> number = whole_number(value);
    if (!number) return false;
    job.input.from = *number;
    return true;
}

bool set_count(std::string_view value, Job& job) {
    const std::optional<std::size_t> number = whole_number(value);
    if (!number || *number == 0) return false;
    job.input.count = number;
    return true;
}

// More threads than this would only cost memory.
constexpr std::size_t most_jobs = 256;

bool set_jobs(std::string_view value, Job& job) {
    const std::optional<std::size_t> number = whole_number(value);
    if (!number || *number == 0 || *number > most_jobs) return false;
    job.jobs = static_cast<unsigned>(*number);
    return true;
}

// 1 to 17 significant digits, or every digit the value needs.
bool set_digits(std::string_view value, Job& job) {
    if (value == "full") {
        job.digits = datafile::Digits{6, true};
        return true;
    }
    const std::optional<std::size_t> number = whole_number(value);
    // Seventeen significant digits are enough to tell any two different doubles apart, so a higher
    // number would add nothing.
    if (!number || *number < 1 || *number > 17) return false;
    job.digits = datafile::Digits{static_cast<int>(*number), false};
    return true;
}

bool set_window(std::string_view value, Job& job) {
    const std::optional<transform::Window> window = transform::window_named(value);
    if (!window) return false;
    job.preparation.window = *window;
    return true;
}

bool set_detrend(std::string_view value, Job& job) {
    const std::optional<transform::Detrend> detrend = transform::detrend_named(value);
    if (!detrend) return false;
    job.preparation.detrend = *detrend;
    // Stored a second time as an optional, which can tell a --detrend that was given from one that
    // was left out; the value in `preparation` alone cannot.
    job.detrend = detrend;
    return true;
}

bool set_window_correct(std::string_view, Job& job) {
    job.preparation.divide_gain = true;
    return true;
}

// The menus apply neither: rect and none keep the results theirs.
std::string shown_window(const settings::Options&) { return "rect"; }
std::string shown_detrend(const settings::Options&) { return "none"; }

// -o: every command that writes a file takes it, first in its help.
constexpr Flag output_flag{"--output", "FILE", "write the result to FILE (- for standard output)", nullptr,
                           set_output};

bool set_in_place(std::string_view, Job& job) {
    job.in_place = true;
    return true;
}

// --in-place: every command that writes a file takes it, after -o.
constexpr Flag in_place_flag{"--in-place", "", "let an output replace one of the input files", nullptr,
                             set_in_place};

// The placeholder "FILE" is what marks a flag as one that writes a file. A flag with this exact
// value text brings --in-place into the command and its help, so a flag that reads a file needs
// another placeholder.
bool writes_files(const Subcommand& command) {
    if (command.max_outputs > 0) return true;
    for (const Flag& flag : command.flags) {
        if (flag.value == "FILE") return true;  // --png, --response
    }
    return false;
}

// --output and --in-place are not in command.flags, so they are answered here, and a command that
// writes nothing gets nullptr and reports them as unknown. The short form is matched whole: "-o
// FILE" and "-o=FILE" work, "-oFILE" is not found as -o.
const Flag* find_flag(const Subcommand& command, std::string_view name) {
    if (name == "-o") name = "--output";
    if (name == output_flag.name) return command.max_outputs > 0 ? &output_flag : nullptr;
    if (name == in_place_flag.name) return writes_files(command) ? &in_place_flag : nullptr;
    for (const Flag& flag : command.flags) {
        if (flag.name == name) return &flag;
    }
    return nullptr;
}

void refuse(const Subcommand& command, const std::string& what) {
    std::fprintf(stderr, "korvane %s: %s\n", std::string(command.name).c_str(), what.c_str());
}

// `text` in lines of at most 79 columns, each after `indent` blanks but
// the first, which follows `head` (padded to the indent).
std::string wrapped(std::string head, std::string_view text, std::size_t indent) {
    // A head shorter than the indent shares its line with the text: "  --help" has 8 characters
    // and is padded to 24. One of 24 or more gets a line of its own, and the text starts below it.
    // An empty head with indent 0 stays empty, so a plain paragraph does not begin with a newline.
    if (head.size() < indent || head.empty()) head.resize(indent, ' ');
    else head.append(1, '\n').append(indent, ' ');
    std::string out = head;
    std::size_t column = indent;
    bool first_word = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the blank before the word. At column 70 a word of 8 letters ends at 79 and
        // stays, while one of 9 moves to the next line. A word too long for any line is not split,
        // and the first word is placed without this test.
        if (!first_word && column + 1 + word.size() > 79) {
            out.append(1, '\n').append(indent, ' ');
            column = indent;
        } else if (!first_word) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first_word = false;
    }
    return out + "\n";
}

std::string quoted(std::string_view text) {
    std::string shown(1, '\'');
    shown += platform::printable_name(text);
    return shown += '\'';
}

// The operands and -o counts, once every flag is in.
bool check_counts(const Subcommand& command, const Job& job) {
    if (job.inputs.size() < command.min_inputs) {
        refuse(command, "missing file operand (" + std::string(command.operands) + ")");
        return false;
    }
    if (job.inputs.size() > command.max_inputs) {
        // The element at index max_inputs is the first one beyond the limit, and it exists because
        // the size was just found to be larger.
        refuse(command, "one file too many: " + quoted(job.inputs[command.max_inputs]));
        return false;
    }
    if (job.outputs.size() > command.max_outputs) {
        refuse(command, "one output too many: " + quoted(job.outputs[command.max_outputs]));
        return false;
    }
    int stdin_uses = 0;
    // The comparison adds 1 for each "-" and 0 for other names. A second reader would find the
    // stream already used up by the first.
    for (const std::string& input : job.inputs) stdin_uses += input == "-";
    if (stdin_uses > 1) {
        refuse(command, "standard input '-' can be read only once");
        return false;
    }
    // Two files on one stream could not be told apart again. Without -o
    // the result (or the chart) goes to standard output.
    int stdout_uses = job.outputs.empty() ? 1 : 0;
    // With no -o and "--png -" the count starts at 1 for the result and the chart makes it 2,
    // which is refused. With "-o x.dat --png -" it starts at 0 and ends at 1, which is accepted.
    for (const std::string& output : every_output(job)) stdout_uses += output == "-";
    if (stdout_uses > 1) {
        refuse(command, "standard output '-' can be written only once");
        return false;
    }
    return true;
}

// A file that writing would change for good: a regular file, or a name
// not there yet. Devices (/dev/null twice) lose nothing.
std::optional<platform::FileIdentity> written_file(const std::string& name) {
    if (name == "-") return std::nullopt;
    std::optional<platform::FileIdentity> identity = platform::file_identity(name);
    // An empty result means "nothing to compare", so check_files skips the name. That also covers
    // a name whose identity cannot be found out.
    if (!identity || (identity->exists && !identity->regular)) return std::nullopt;
    return identity;
}

// Two outputs that are one file (by name, by a link, by a hard link) would
// lose the first result; an output that is an input replaces it, which
// only --in-place asks for. Checked before anything is read or written.
bool check_files(const Subcommand& command, const Job& job) {
    const std::vector<std::string> outputs = every_output(job);
    std::vector<std::optional<platform::FileIdentity>> identities;
    // One entry for each output, at the same index, so that a clash found among the identities can
    // be reported by name.
    for (const std::string& output : outputs) identities.push_back(written_file(output));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!identities[i]) continue;
        // Comparing with the earlier outputs alone tests each pair once: for three outputs these
        // are 1-0, 2-0 and 2-1.
        for (std::size_t j = 0; j < i; ++j) {
            if (identities[j] && *identities[j] == *identities[i]) {
                refuse(command, "the outputs " + quoted(outputs[j]) + " and " + quoted(outputs[i]) +
                                    " are the same file: give each output a file of its own");
                return false;
            }
        }
    }
    // --in-place lifts only the comparison with the inputs. Two outputs on one file were refused
    // above even with it.
    if (job.in_place) return true;
    for (const std::string& input : job.inputs) {
        // Standard input may be a file too (korvane forward - -o x.dat < x.dat).
        std::optional<platform::FileIdentity> read =
            input == "-" ? platform::descriptor_identity(STDIN_FILENO) : written_file(input);
        // Standard input may be a pipe or a terminal, which no output file can replace, so only a
        // regular file is compared.
        if (read && !read->regular) read.reset();
        // An input that does not exist cannot be overwritten; its absence is not reported here.
        if (!read || !read->exists) continue;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (identities[i] && *identities[i] == *read) {
                const std::string shown = input == "-" ? "the file on standard input" : "the input " + quoted(input);
                refuse(command, "the output " + quoted(outputs[i]) + " is " + shown +
                                    ": give another name, or --in-place to replace the input");
                return false;
            }
        }
    }
    return true;
}

// Whether --help stands where a flag may stand: before any "--", and not
// as the value of the flag before it.
bool help_asked(const Subcommand& command, std::span<char* const> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") return false;
        if (argument == "--help") return true;
        // Operands are passed over, and so is "--flag=value", which carries its value with it and
        // leaves the next argument free to be --help.
        if (argument == "-" || !argument.starts_with('-') || argument.find('=') != std::string_view::npos) continue;
        const Flag* flag = find_flag(command, argument);
        // In "-o --help" the second word is a file name, as parse_job would read it. An unknown
        // flag skips nothing, so a --help after it is still found.
        if (flag != nullptr && !flag->value.empty()) ++i;  // its value, whatever it says
    }
    return false;
}

}  // namespace

// The -o names come first, then the filter responses, then the chart's picture. check_counts and
// check_files both rely on this list, so a new kind of output file has to be added here or neither
// of them will notice a clash with it.
std::vector<std::string> every_output(const Job& job) {
    std::vector<std::string> names = job.outputs;
    names.insert(names.end(), job.filter.responses.begin(), job.filter.responses.end());
    if (!job.chart.png.empty()) names.push_back(job.chart.png);
    return names;
}

namespace flags {

// The second text of a Flag is shown in the help and also steers parse_job: empty means that the
// flag takes no value, a leading '[' that the value may be left out, and anything else that it is
// required. A null third function leaves the default out of the help.
Flag layout() {
    return {"--layout", "full|half", "frequency layout: both halves with frequency 0 in the middle, or the positive half",
            shown_layout, set_layout};
}
Flag coords() {
    return {"--coords", "rect|polar", "coordinates of a spectrum: real/imaginary or amplitude/phase", shown_coords,
            set_coords};
}
Flag min_phase() {
    return {"--min-phase", "X", "amplitude at or below which a phase is set to 0", shown_min_phase, set_min_phase};
}
Flag interval() {
    return {"--interval", "S", "sampling interval of time-domain data, in seconds (a ratio such as 1/48000 too)",
            nullptr, set_interval};
}
Flag nyquist() { return {"--nyquist", "F", "Nyquist frequency of the data, in Hz", nullptr, set_nyquist}; }
Flag rate() {
    return {"--rate", "HZ", "sampling frequency of the data, in Hz (twice the Nyquist frequency; the same as "
            "--interval 1/HZ)", nullptr, set_rate};
}
Flag window() {
    return {"--window", "rect|hann|hamming|blackman|flattop",
            "window the samples before the transform (periodic forms); its coherent gain is reported on standard "
            "error",
            shown_window, set_window};
}
Flag detrend() {
    return {"--detrend", "none|mean|linear", "remove the mean or the least-squares line from the samples before the "
            "window", shown_detrend, set_detrend};
}
Flag window_correct() {
    return {"--window-correct", "", "divide the window's coherent gain out of the result; the transform's own "
            "scale stays (a unit sine on a bin reads N/2: psd --scaling amplitude reads it as 1)", nullptr,
            set_window_correct};
}
// COLUMN, not N|NAME: a value with '|' is a list of choices to the completion.
Flag column() {
    return {"--column", "COLUMN", "the column to import: its number from 1 or the name in its header (default: the "
            "last numeric column)", nullptr, set_column};
}
Flag channel() {
    return {"--channel", "N", "the channel of a sound file or of sox's text format, from 1 (default 1)", nullptr,
            set_channel};
}
Flag decimal_comma() {
    return {"--decimal-comma", "", "read commas as decimal points (found without it where the delimiter is not a "
            "comma)", nullptr, set_decimal_comma};
}
Flag check_spacing() {
    return {"--check-spacing", "", "refuse times that are not evenly spaced, naming the first such line", nullptr,
            set_check_spacing};
}
Flag from() { return {"--from", "N", "the first point to import, counted from 0 (default 0)", nullptr, set_from}; }
Flag count() {
    return {"--count", "N", "how many points to import (default: the rest of the file)", nullptr, set_count};
}
Flag digits() {
    return {"--digits", "N|full", "significant digits of the numbers written, 1 to 17, or full: the shortest text "
            "that reads back to the same number (default 6, as the menus write)", nullptr, set_digits};
}
std::vector<Flag> with_input(std::vector<Flag> own) {
    // The loop variable is a copy, so the new wording stays in this command's list and column(),
    // from() and count() keep theirs for other commands. The shared flags follow the command's
    // own, which is also their order in the help.
    for (Flag flag : {column(), channel(), decimal_comma(), check_spacing(), from(), count()}) {
        flag.help = flag.name == "--from"    ? "the first point of an input to take, counted from 0 (default 0)"
                    : flag.name == "--count" ? "how many points of an input to take (default: the rest of it)"
                    : flag.name == "--column" ? "the column of an input of text: its number from 1 or the name in "
                                                "its header (default: the last numeric column)"
                                              : flag.help;
        own.push_back(flag);
    }
    return own;
}

Flag jobs() {
    return {"--jobs", "N", "threads that read a large text input and format and write a large result, 1 to 256 "
            "(default: the cores korvane may use); the output is the same with any number", nullptr, set_jobs};
}

}  // namespace flags

// Flag holds views of its texts, so `help` must outlive the flag: a string literal does, a
// temporary std::string does not.
Flag with_help(Flag flag, std::string_view help) {
    flag.help = help;
    return flag;
}

std::optional<double> finite_number(std::string_view text) {
    const std::string copy(text);
    // strtod needs a terminated string, hence the copy, and would skip leading blanks, hence the
    // test for them.
    if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Stopping before the end refuses "3x" and "1/2". The second test refuses "inf", "nan" and
    // numbers too large for a double, such as "1e999".
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::size_t> whole_number(std::string_view text) {
    // Fifteen digits stay below 10^15, so the sum below cannot overflow a 64-bit size_t. Leading
    // zeros count towards the length.
    if (text.empty() || text.size() > 15) return std::nullopt;
    std::size_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "48" becomes 0 * 10 + 4 = 4, then 4 * 10 + 8 = 48. Signs, blanks and decimal points have
        // already been refused as non-digits.
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

std::optional<double> positive_ratio(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        const std::optional<double> number = finite_number(text);
        if (!number || !(*number > 0.0)) return std::nullopt;
        return number;
    }
    const std::optional<double> top = finite_number(text.substr(0, slash));
    // Everything after the first slash must be one number, so "1/2/3" fails here on "2/3".
    const std::optional<double> bottom = finite_number(text.substr(slash + 1));
    if (!top || !bottom || !(*top > 0.0) || !(*bottom > 0.0)) return std::nullopt;
    const double ratio = *top / *bottom;
    // Two good numbers can still give a useless quotient: 1e300/1e-300 overflows to infinity and
    // 1e-300/1e300 underflows to 0.
    if (!std::isfinite(ratio) || !(ratio > 0.0)) return std::nullopt;
    return ratio;
}

// The interval wins when both are given; otherwise a rate of 48000 gives 1/48000 s. set_rate
// accepts only positive values, so it never stores a zero divisor. A Nyquist frequency alone gives
// no step, and the caller has to deal with it.
std::optional<double> time_step(const SamplingFlags& sampling) {
    if (sampling.interval) return sampling.interval;
    if (sampling.rate) return 1.0 / *sampling.rate;
    return std::nullopt;
}

int sampling_flags_given(const SamplingFlags& sampling) {
    return sampling.interval.has_value() + sampling.rate.has_value() + sampling.nyquist.has_value();
}

// Takes a plain number, not a ratio, and unlike set_ratio leaves `into` untouched when the value
// is refused.
bool set_positive(std::string_view value, std::optional<double>& into) {
    const std::optional<double> number = finite_number(value);
    if (!number || !(*number > 0.0)) return false;
    into = number;
    return true;
}

namespace {

// Whether a flag whose value may be left out takes this argument as it.
bool takes_value(const Flag& flag, std::string_view argument, const Job& job) {
    // A value that starts with '-' has to be attached with '=' here, as the next argument could
    // just as well be a flag.
    if (argument.empty() || argument.starts_with('-')) return false;
    // The flag's own setter decides, run on a copy so that a refused or merely tried value leaves
    // no trace in the real Job. parse_job applies an accepted value again.
    Job trial = job;
    return flag.apply(argument, trial);
}

}  // namespace

std::optional<Job> parse_job(const Subcommand& command, std::span<char* const> arguments,
                             const settings::Options& options, bool& help) {
    Job job;
    job.command = command.name;
    job.options = options;
    // Asked before anything is checked, so --help works beside wrong flags or missing files. The
    // Job returned with it has no operands or flag values in it and serves only to go with `help`.
    help = help_asked(command, arguments);
    if (help) return job;
    bool operands_only = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Flags and operands may be mixed in any order. After "--" even a name such as "-x.dat" is
        // an operand, and "-" alone is one everywhere except as a flag's value.
        if (operands_only || argument == "-" || !argument.starts_with('-')) {
            job.inputs.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            operands_only = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Split at the first '=', so "--column=a=b" has the value "a=b". Without one, find gives
        // npos and the name is the whole argument.
        const std::string_view name = argument.substr(0, equals);
        const Flag* flag = find_flag(command, name);
        if (flag == nullptr) {
            refuse(command, "unknown flag " + quoted(name));
            return std::nullopt;
        }
        std::string_view value;
        // For an optional value the next argument is taken only when the flag accepts it;
        // otherwise it stays in place and is read as an operand or a flag of its own.
        if (flag->value.starts_with('[')) {
            if (equals != std::string_view::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size() && takes_value(*flag, arguments[i + 1], job)) {
                value = arguments[++i];
            }
        } else if (flag->value.empty()) {
            if (equals != std::string_view::npos) {
                refuse(command, std::string(flag->name) + " takes no value: " + quoted(argument));
                return std::nullopt;
            }
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Taken whatever it looks like, which lets "--min-phase -1" and "-o -" work. It also
            // means that "--rate --interval" reports "--interval" as a bad value for --rate.
            value = arguments[++i];
        } else {
            refuse(command, std::string(flag->name) + " needs a value (" + std::string(flag->value) + ")");
            return std::nullopt;
        }
        // Setters run in the order of the arguments, so a repeated flag that holds a single value
        // keeps the last one.
        if (!flag->apply(value, job)) {
            refuse(command, "bad value " + quoted(value) + " for " + std::string(flag->name) + " (" +
                                std::string(flag->value) + ")");
            return std::nullopt;
        }
    }
    if (job.plot.style_clash) {
        refuse(command, "--bars and --points both give the style: give one");
        return std::nullopt;
    }
    if (job.chart.style_clash) {
        refuse(command, "--bars and --line both give the style: give one");
        return std::nullopt;
    }
    // The counts come first, so files are looked at only once the number of names is right, and a
    // failure prints one message.
    if (!check_counts(command, job) || !check_files(command, job)) return std::nullopt;
    return job;
}

std::string command_help(const Subcommand& command, const settings::Options& options, const std::string& source) {
    const std::string name(command.name);
    std::string text = "Usage: korvane " + name + " [FLAGS] " + std::string(command.operands) + "\n\n" +
                       wrapped("", command.summary, 0) + "\nFlags:\n";
    auto add = [&](const Flag& flag) {
        std::string head = flag.name == "--output" ? "  -o, --output" : "  " + std::string(flag.name);
        if (!flag.value.empty()) head += " " + std::string(flag.value);
        std::string help(flag.help);
        if (flag.name == "--output" && command.max_outputs > 1) help += "; a second -o writes the second component";
        // The default comes from the options passed in, so the help shows the values in force and
        // not fixed ones.
        if (flag.shown_default != nullptr) help += " (default " + flag.shown_default(options) + ")";
        text += wrapped(head, help, 24);
    };
    // These two conditions match those in find_flag, so the help lists the shared flags exactly
    // where the parser accepts them.
    if (command.max_outputs > 0) add(output_flag);
    if (writes_files(command)) add(in_place_flag);
    for (const Flag& flag : command.flags) add(flag);
    // Written by hand because --help is no Flag: help_asked finds it before the flags are read.
    text += wrapped("  --help", "show this help", 24);
    if (source.empty()) {
        text += "\n" + wrapped("", "No initialization file was found (korvane --help lists its places): the defaults "
                            "are the values of the shipped korvane.cnf.", 0);
    } else {
        text += "\nDefaults come from the initialization file " + platform::printable_name(source) + ".\n";
    }
    return text;
}

}  // namespace cli
