// The floor of the forward job: what korvane's forward transform of one
// data file does with the shipped options (both halves, frequency 0 in
// the middle; amplitude and phase), in a statically linked program that
// does nothing else: read the file, zero-fill to a power of two, korvane's
// own kernel and polar conversion, two saves at korvane's durability.
//   forward_floor IN AMPLITUDE PHASE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "durable_write.h"
#include "transform/fft.h"
#include "transform/pipeline.h"

namespace {

std::string read_file(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return text;
    struct stat status {};
    if (::fstat(fd, &status) == 0) text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    ::close(fd);
    return text;
}

const char* skip_blanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string text = read_file(argv[1]);
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t count = 0;
    p = std::from_chars(skip_blanks(p, end), end, count).ptr;
    double ignored = 0.0;
    p = std::from_chars(skip_blanks(p, end), end, ignored).ptr;
    p = std::from_chars(skip_blanks(p, end), end, ignored).ptr;
    std::size_t padded = 1;
    while (padded < count) padded *= 2;
    std::vector<double> re(padded, 0.0), im(padded, 0.0);
    for (std::size_t i = 0; i < count && p < end; ++i) {
        p = std::from_chars(skip_blanks(p, end), end, re[i]).ptr;
    }
    (void)transform::fft(re, im, padded, transform::Direction::forward);
    transform::swap_halves(re, padded);
    transform::swap_halves(im, padded);
    transform::rect_to_polar(re, im, re, im, padded, 0.0);
    const bool ok = bench_jobs::durable_replace(argv[2], bench_jobs::data_file_text(re, padded)) &&
                    bench_jobs::durable_replace(argv[3], bench_jobs::data_file_text(im, padded));
    return ok ? 0 : 1;
}
