// Times whole programs side by side: each job is started RUNS times, the
// jobs taking turns so that all see the same machine, and the fastest and
// the median wall time of each are printed with their ratio to the last
// job (the floor). A job is "label|stdin|removed|program arg ...": its
// standard input is read from the file stdin ("-" for /dev/null), the
// comma-separated files `removed` are deleted before every run (outside
// the timing) so that a save never meets an older file, and its standard
// output and its error output go to /dev/null.
//   time_jobs exit RUNS JOB...        from start to exit
//   time_jobs first-byte RUNS JOB...  from start to the first byte written
// A job that fails (nonzero exit status in exit mode) stops the timing.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Job {
    std::string label;
    std::string input;
    std::vector<std::string> removed;
    std::vector<std::string> argv;
    std::vector<double> times;  // milliseconds
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

bool parse_job(const std::string& text, Job& job) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) return false;
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    job.label = fields[0];
    job.input = fields[1] == "-" ? "/dev/null" : fields[1];
    job.removed = split(fields[2], ',');
    job.argv = split(text.substr(start), ' ');
    return !job.argv.empty();
}

// One run: milliseconds from spawn to exit, or to the first byte of its
// output; negative when it could not start or failed.
double run_once(const Job& job, bool first_byte) {
    for (const std::string& name : job.removed) ::unlink(name.c_str());
    int pipe_fds[2] = {-1, -1};
    if (first_byte && ::pipe(pipe_fds) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, job.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (first_byte) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const std::string& arg : job.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1.0;
    auto end = start;
    if (first_byte) {
        ::close(pipe_fds[1]);
        char byte = 0;
        const bool got = ::read(pipe_fds[0], &byte, 1) == 1;
        end = std::chrono::steady_clock::now();
        char rest[4096];
        while (::read(pipe_fds[0], rest, sizeof rest) > 0) {
        }
        ::close(pipe_fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!got) return -1.0;
    } else {
        int status = 0;
        ::waitpid(pid, &status, 0);
        end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "exit") != 0 && std::strcmp(argv[1], "first-byte") != 0)) {
        std::fprintf(stderr, "usage: time_jobs exit|first-byte RUNS JOB...\n");
        return 2;
    }
    const bool first_byte = std::strcmp(argv[1], "first-byte") == 0;
    const int runs = std::atoi(argv[2]);
    std::vector<Job> jobs;
    for (int i = 3; i < argc; ++i) {
        Job job;
        if (!parse_job(argv[i], job)) {
            std::fprintf(stderr, "time_jobs: not a job: %s\n", argv[i]);
            return 2;
        }
        jobs.push_back(job);
    }
    for (int run = 0; run < runs + 1; ++run) {
        for (Job& job : jobs) {
            const double ms = run_once(job, first_byte);
            if (ms < 0.0) {
                std::fprintf(stderr, "time_jobs: %s failed\n", job.label.c_str());
                return 1;
            }
            if (run >= 1) job.times.push_back(ms);  // the first run warms the caches
        }
    }
    const Job& floor = jobs.back();
    const double floor_min = *std::min_element(floor.times.begin(), floor.times.end());
    const double floor_median = median(floor.times);
    std::printf("%-28s %10s %10s %10s %10s\n", "job", "fastest", "median", "fastest/", "median/");
    std::printf("%-28s %10s %10s %10s %10s\n", "", "ms", "ms", "floor", "floor");
    for (const Job& job : jobs) {
        const double fastest = *std::min_element(job.times.begin(), job.times.end());
        const double middle = median(job.times);
        std::printf("%-28s %10.3f %10.3f %10.2f %10.2f\n", job.label.c_str(), fastest, middle,
                    fastest / floor_min, middle / floor_median);
    }
    return 0;
}
