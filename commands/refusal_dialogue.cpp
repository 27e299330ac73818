/*
 * Turns the reason a job was refused into a message and holds it on screen until a key, so a
 * caller can use the result as its test for leaving the routine.
 */
#include "commands/refusal_dialogue.h"

#include "console/input.h"
#include "platform/terminal.h"

namespace commands {

// There is no default case: a reason without a case of its own prints nothing, but still waits for
// a key and returns true.
bool refused(const transform::Refused& refusal) {
    using transform::Refusal;
    switch (refusal.reason) {
    // Returns before the wait below, so a job that was not refused costs the user no key press.
    case Refusal::none: return false;
    case Refusal::empty_result:
        platform::print("A one-point data set leaves no points when only positive frequencies are kept.\n");
        platform::print("Press any key...\n");
        break;
    case Refusal::different_sizes:
        platform::print("The two data files are not the same size. Press any key to exit routine \n");
        break;
    case Refusal::one_point_filter:
        platform::print("A one-point data set has no frequency spacing and cannot be filtered.\n");
        platform::print("Press any key...\n");
        break;
    case Refusal::bad_rolloff_base:
        platform::print("The rolloff base in the initialization file (%g) must be a positive number other than 1.\n",
                        refusal.number);
        platform::print("Press any key...\n");
        break;
    case Refusal::cutoff_above_nyquist:
        platform::print("Cutoff frequency exceeds Nyquist limit of data set.  Press any key...\n");
        break;
    case Refusal::no_point_count:
        platform::print("A data file does not begin with a number of points.  Exiting routine.\n");
        platform::print("Press any key to continue...\n");
        break;
    case Refusal::different_counts:
        platform::print("Different size input files.  Exiting routine.\n");
        platform::print("Press any key to continue...\n");
        break;
    case Refusal::count_out_of_range:
        // Both numbers go through %lld, so the fields must stay as wide as long long.
        platform::print("The data files hold %lld points; only 1 to %lld can be multiplied.  Exiting routine.\n",
                        refusal.count, refusal.limit);
        platform::print("Press any key to continue...\n");
        break;
    }
    // One wait serves every message; it follows the input mode, so with the mouse in use a click
    // answers too.
    console::wait_key();
    return true;
}

}  // namespace commands
