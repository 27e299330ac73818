// The forward job as a short C++ program with FFTW would do it, for the
// whole-job comparison: what korvane's forward transform writes with the
// shipped options (both halves, frequency 0 in the middle; amplitude and
// phase in [0, 2 pi)), read and written with the C library's "%lg", saved
// at korvane's durability (temporary file, fsync, rename, directory fsync).
//   fftw_job IN AMPLITUDE PHASE
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "durable_write.h"

namespace {

std::string text_of(const std::vector<double>& values) {
    double minimum = values[0], maximum = values[0];
    for (double v : values) {
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
    }
    std::string text;
    text.reserve(values.size() * 14 + 64);
    char line[64];
    std::snprintf(line, sizeof line, "%zu %lg %lg\n", values.size(), minimum, maximum);
    text += line;
    for (double v : values) {
        const int length = std::snprintf(line, sizeof line, "%lg\n", v);
        text.append(line, static_cast<std::size_t>(length));
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::FILE* in = std::fopen(argv[1], "r");
    if (in == nullptr) return 1;
    std::size_t count = 0;
    double ignored = 0.0;
    if (std::fscanf(in, "%zu %lg %lg", &count, &ignored, &ignored) != 3 || count == 0) return 1;
    std::size_t n = 1;
    while (n < count) n *= 2;
    fftw_complex* data = fftw_alloc_complex(n);
    for (std::size_t i = 0; i < n; ++i) data[i][0] = data[i][1] = 0.0;
    for (std::size_t i = 0; i < count && std::fscanf(in, "%lg", &data[i][0]) == 1; ++i) {
    }
    std::fclose(in);
    fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    std::vector<double> amplitude(n), phase(n);
    for (std::size_t k = 0; k < n; ++k) {
        const fftw_complex& z = data[(k + n / 2) % n];  // frequency 0 in the middle
        amplitude[k] = std::hypot(z[0], z[1]);
        double p = std::atan2(z[1], z[0]);
        if (p < 0.0) p += 2 * M_PI;
        phase[k] = amplitude[k] > 0.0 ? p : 0.0;
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
    const bool ok = bench_jobs::durable_replace(argv[2], text_of(amplitude)) &&
                    bench_jobs::durable_replace(argv[3], text_of(phase));
    return ok ? 0 : 1;
}
