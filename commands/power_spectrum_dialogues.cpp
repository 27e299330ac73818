/*
 * Leads the user from an explanatory screen to a saved auto- or cross-power spectrum. Each command
 * waits for a key, loads its one or two data files, checks their sizes, runs the matching
 * transform job and hands the result to save_components as a forward transform in the power
 * coordinate system. An abort or a refusal returns an empty list before the job is started, so no
 * partial result is saved.
 */
#include "commands/power_spectrum_dialogues.h"

#include <optional>
#include <span>
#include <string>

#include "commands/data_file_dialogues.h"
#include "commands/refusal_dialogue.h"
#include "commands/transform_dialogues.h"
#include "console/input.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "transform/jobs.h"

namespace commands {
namespace {

// What both power spectra say of the form of their output.
void explain_polar_output() {
    // Printed in the middle of a longer screen, so it neither clears the terminal nor waits for a
    // key.
    platform::print("NOTICE: Since a power spectrum is defined relative to the area under\n");
    platform::print("the PSD AMPLITUDE graph, this routine produces polar format output,\n");
    platform::print("no matter what coordinate system you are using for FTs.\n");
    platform::print("Phase data for a power spectrum is meaningless, and will not be saved\n");
}

// How both power spectra's output is transformed back.
void explain_correlation_route() {
    // Has to follow the caller's lines about the inverse FT, since "the output" here means the
    // spectrum they have just described.
    platform::print("If you want to inverse-transform the output, you should make sure\n");
    platform::print("that you have positive/negative selected for your transform option.\n");
    platform::print("Because of the way that various flags internal to the program are set,\n");
    platform::print("you should use the CORRELATION menu option instead of INVERSE TRANSFORM\n");
    platform::print("to obtain the correlation IFT.\n");
}

// The last line asks for a key, but the waiting is left to auto_power_command, which must do it
// before the file dialogue takes over the screen.
void explain_auto_power() {
    platform::clear_screen();
    platform::print("This auto power routine asks only for the real data set.\n");
    platform::print("NOTE WELL:  The autopower FT has different units than a normal FT, and is\n");
    platform::print("called variously an auto spectrum, a power spectrum or the power spectral\n");
    platform::print("density of the data set.\n");
    explain_polar_output();
    platform::print("The inverse FT of this routine's output is called an autocorrelation\n");
    platform::print("and is a measure of the extent to which the data set is self-similar\n");
    explain_correlation_route();
    platform::print("The IFT (auto-correlation) will have 0 lag in center-screen.\n");
    platform::print("0 lag is perfect correlation (unshifted data correlates exactly to itself)\n\n");
    platform::print("Now, select the data file.  Press any key to continue.\n");
}

// Leaves the waiting to its caller in the same way. Only the first file is announced here; the
// second gets its own prompt once the first has been accepted.
void explain_cross_power() {
    platform::clear_screen();
    platform::print("This cross-power spectrum routine asks only for the two real data sets.\n");
    platform::print("NOTE WELL: the units of the cross-power data set are not equivalent to\n");
    platform::print("those of a normal FT.  The cross-power data set FT is\n");
    platform::print("called variously a cross spectrum, a power spectrum, or a cross power spectrum.\n");
    explain_polar_output();
    platform::print("The inverse FT of this routine's output is called a cross-correlation.\n");
    explain_correlation_route();
    platform::print("The IFT (cross-correlation) will have 0 lag in center-screen.\n\n");
    platform::print("Now, select the first data file.  Press any key to continue.\n");
}

}  // namespace

// A constexpr variable at namespace scope has internal linkage, so this short name cannot clash
// with one in another source file. Both commands use it for the job's form and again for saving,
// which keeps the computed data and the saved files in the same system.
constexpr settings::CoordSystem power = settings::CoordSystem::power;

SavedFiles auto_power_command(const settings::Options& options) {
    explain_auto_power();
    console::wait_key();

    std::optional<datafile::LoadedData> loaded = choose_and_load_data_file();
    // The order of the two tests matters: `loaded` must hold data before its point count may be
    // read.
    if (!loaded || refused(transform::check_points_left(loaded->n, transform::Direction::forward, options.freq_layout)))
        return {};
    show_processing();
    // The form is made with `power` and not with the user's coordinate system, in keeping with the
    // notice on the first screen.
    const transform::JobResult result = transform::auto_power_job(loaded->values, loaded->n, form_with(options, power));
    report_kernel_failures(result);
    // The length comes from the job's result, not from the point count of the loaded file.
    return save_components(result.data.first, result.data.second, result.count, transform::Direction::forward,
                           power);
}

SavedFiles cross_power_command(const settings::Options& options) {
    explain_cross_power();
    console::wait_key();
    platform::clear_screen();

    std::optional<datafile::LoadedData> first_file = choose_and_load_data_file();
    // Checked before the second file is asked for, so an unsuitable first file is refused at once.
    if (!first_file ||
        refused(transform::check_points_left(first_file->n, transform::Direction::forward, options.freq_layout)))
        return {};

    platform::clear_screen();
    platform::print("Now, select the second file for cross-analysis.  Press any key to continue.\n");
    console::wait_key();
    platform::clear_screen();
    std::optional<datafile::LoadedData> second_file = choose_and_load_data_file();
    // The points check is not repeated for this file, because the size test below makes the first
    // file's check hold for both: 1024 and 512 points are a mismatch, while 1024 and 1024 share
    // the count already checked.
    if (!second_file) return {};

    if (refused(transform::check_same_size(first_file->n, second_file->n))) return {};
    platform::clear_screen();
    // Each of the two transforms shows its word.
    show_processing();
    show_processing();
    // A single point count is passed for both value sets, which is valid only because the sizes
    // were compared above.
    const transform::JobResult result =
        transform::cross_power_job(first_file->values, second_file->values, first_file->n, form_with(options, power));
    report_kernel_failures(result);
    return save_components(result.data.first, result.data.second, result.count, transform::Direction::forward,
                           power);
}

}  // namespace commands
