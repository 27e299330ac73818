/*
 * Turns one or two real data sets into a power spectrum and saves it. Both commands explain
 * themselves, wait for a key, save the layout and set coord_system, then load, transform in place,
 * combine the transforms point by point and save the result. The auto command multiplies a
 * transform by its own conjugate, the cross command by the conjugate of a second one. The result
 * overwrites the first data set's arrays, with zeros in the imaginary one. An early return saves
 * nothing.
 */
#include "transform/power_spectra.h"

#include <optional>
#include <span>
#include <string>

#include "console/input.h"
#include "datafile/data_file.h"
#include "datafile/file_dialog.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "transform/command_steps.h"
#include "transform/data_set.h"
#include "transform/pipeline.h"

namespace transform {
namespace {

// Only prints: the closing line asks for a key, so the caller has to wait for one next, before the
// file is chosen.
void explain_auto_power() {
    platform::clear_screen();
    platform::print("This auto power routine asks only for the real data set.\n");
    platform::print("NOTE WELL:  The autopower FT has different units than a normal FT, and is\n");
    platform::print("called variously an auto spectrum, a power spectrum or the power spectral\n");
    platform::print("density of the data set.\n");
    platform::print("NOTICE: Since a power spectrum is defined relative to the area under\n");
    platform::print("the PSD AMPLITUDE graph, this routine produces polar format output,\n");
    platform::print("no matter what coordinate system you are using for FTs.\n");
    platform::print("Phase data for a power spectrum is meaningless, and will not be saved\n");
    platform::print("The inverse FT of this routine's output is called an autocorrelation\n");
    platform::print("and is a measure of the extent to which the data set is self-similar\n");
    platform::print("If you want to inverse-transform the output, you should make sure\n");
    platform::print("that you have positive/negative selected for your transform option.\n");
    platform::print("Because of the way that various flags internal to the program are set,\n");
    platform::print("you should use the CORRELATION menu option instead of INVERSE TRANSFORM\n");
    platform::print("to obtain the correlation IFT.\n");
    platform::print("The IFT (auto-correlation) will have 0 lag in center-screen.\n");
    platform::print("0 lag is perfect correlation (unshifted data correlates exactly to itself)\n\n");
    platform::print("Now, select the data file.  Press any key to continue.\n");
}

// As with the auto power text, the wait for the key is left to the caller.
void explain_cross_power() {
    platform::clear_screen();
    platform::print("This cross-power spectrum routine asks only for the two real data sets.\n");
    platform::print("NOTE WELL: the units of the cross-power data set are not equivalent to\n");
    platform::print("those of a normal FT.  The cross-power data set FT is\n");
    platform::print("called variously a cross spectrum, a power spectrum, or a cross power spectrum.\n");
    platform::print("NOTICE: Since a power spectrum is defined relative to the area under\n");
    platform::print("the PSD AMPLITUDE graph, this routine produces polar format output,\n");
    platform::print("no matter what coordinate system you are using for FTs.\n");
    platform::print("Phase data for a power spectrum is meaningless, and will not be saved\n");
    platform::print("The inverse FT of this routine's output is called a cross-correlation.\n");
    platform::print("If you want to inverse-transform the output, you should make sure\n");
    platform::print("that you have positive/negative selected for your transform option.\n");
    platform::print("Because of the way that various flags internal to the program are set,\n");
    platform::print("you should use the CORRELATION menu option instead of INVERSE TRANSFORM\n");
    platform::print("to obtain the correlation IFT.\n");
    platform::print("The IFT (cross-correlation) will have 0 lag in center-screen.\n\n");
    platform::print("Now, select the first data file.  Press any key to continue.\n");
}

// A chosen and loaded file; empty when the user aborted or the file was refused.
std::optional<datafile::LoadedData> choose_and_load() {
    // Callers cannot tell an abort from a refused file, so they treat both alike and return.
    const std::optional<std::string> path = datafile::choose_data_file();
    if (!path) return std::nullopt;
    return datafile::load_data_file(*path);
}

}  // namespace

// The layout is saved before coord_system is set; in the other order the value restored on return
// would be the 3 set here.
void auto_power_command() {
    explain_auto_power();
    console::wait_key();
    const SavedLayout saved;  // coord_system comes back on every way out
    settings::options.coord_system = 3;

    std::optional<datafile::LoadedData> loaded = choose_and_load();
    // The missing file is tested first, because loaded->n may be read only when there is a value.
    if (!loaded || refuse_empty_result(loaded->n, -1)) return;
    DataSet data = make_data_set(loaded->n, loaded->values);  // the imaginary part all zeros
    // The spans own nothing: they view the arrays in data, which must stay alive until the save
    // below.
    const std::span<double> real = data.first;
    const std::span<double> imaginary = data.second;

    // count can be less than loaded->n: with the positive half only, 128 points come back as 64,
    // and only those are squared and saved.
    const std::int16_t count = transform_data(real, imaginary, loaded->n, -1, current_form());
    for (std::int16_t i = 0; i < count; ++i) {
        // The squared modulus: 3 and 4 give 9 + 16 = 25. The imaginary part is cleared only after
        // it has been used.
        real[i] = real[i] * real[i] + imaginary[i] * imaginary[i];
        imaginary[i] = 0.0;
    }
    datafile::save_components(real, imaginary, count, -1);
}

// Both files are loaded and their lengths compared before either is transformed, so a refusal at
// any stage costs no transform.
void cross_power_command() {
    explain_cross_power();
    console::wait_key();
    platform::clear_screen();
    const SavedLayout saved;  // coord_system comes back on every way out
    settings::options.coord_system = 3;

    std::optional<datafile::LoadedData> first_file = choose_and_load();
    // Checked before the second prompt, so that nobody is asked for a second file when the first
    // cannot be used.
    if (!first_file || refuse_empty_result(first_file->n, -1)) return;
    DataSet first = make_data_set(first_file->n, first_file->values);

    platform::clear_screen();
    platform::print("Now, select the second file for cross-analysis.  Press any key to continue.\n");
    console::wait_key();
    platform::clear_screen();
    std::optional<datafile::LoadedData> second_file = choose_and_load();
    // No empty-result check is needed here: the lengths must match below, and the first length has
    // already passed it.
    if (!second_file) return;

    // The padded lengths are compared: 100 and 120 points both make 128.
    if (second_file->n != first_file->n) {
        // Unequal lengths have to stop here, since the loop below indexes both data sets with the
        // one count.
        platform::print("The two data files are not the same size. Press any key to exit routine \n");
        console::wait_key();
        return;
    }
    platform::clear_screen();
    DataSet second = make_data_set(second_file->n, second_file->values);

    const std::span<double> first_real = first.first;
    const std::span<double> first_imaginary = first.second;
    const std::span<double> second_real = second.first;
    const std::span<double> second_imaginary = second.second;
    const std::int16_t count =
        transform_data(first_real, first_imaginary, first_file->n, -1, current_form());
    // The returned count is not kept: length, direction and options are the same as for the first
    // transform, so it would be equal.
    transform_data(second_real, second_imaginary, second_file->n, -1, current_form());
    // Re(X * conj(Y)): the product of the first transform with the conjugate of the second.
    for (std::int16_t i = 0; i < count; ++i) {
        // With X = 1 + 2i and Y = 3 + 4i this gives 1*3 + 2*4 = 11; the imaginary part of the
        // product, 2, is dropped. Unlike an auto power the value can be negative: X = 1 and Y = -1
        // give -1.
        first_real[i] = first_real[i] * second_real[i] + first_imaginary[i] * second_imaginary[i];
        first_imaginary[i] = 0.0;
    }
    datafile::save_components(first_real, first_imaginary, count, -1);
}

}  // namespace transform
