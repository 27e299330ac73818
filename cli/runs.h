// The subcommands' jobs: each reads its inputs, runs the computation the
// menu command runs, and writes what the menu command saves. 0 on
// success, 1 when a file is refused, a job cannot run on its data, or an
// output cannot be written (after one line on standard error), 2 for a
// flag the job needs and lacks.
#pragma once

#include "cli/arguments.h"

namespace cli {

int run_forward(const Job& job);
int run_inverse(const Job& job);
int run_autopower(const Job& job);
int run_crosspower(const Job& job);
int run_correlate(const Job& job);
int run_lowpass(const Job& job);
int run_highpass(const Job& job);
int run_multiply(const Job& job);
int run_hpgl(const Job& job);
int run_chart(const Job& job);
int run_list(const Job& job);
int run_import(const Job& job);
int run_export(const Job& job);

}  // namespace cli
