/*
 * Routes the platform's mouse, clock and speaker seams into one scripted object. Its constructor
 * publishes it through a file-local pointer, and the plain functions installed as seams reach the
 * script and the log that way, so only one fake can be live at a time. The console half owns a
 * pipe for keys and a temporary file for screen output, and lends the pipe's write end to the fake
 * so that a status read can type.
 */
#include "fake_mouse.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "support/console_script.h"

namespace testsupport {

namespace {

FakeMouse* active = nullptr;

void note(const std::string& entry) {
    if (!active->log.empty()) active->log += ' ';
    active->log += entry;
}

void count_call() {
    // The count rises before the comparison: with the default limit, call 10000 passes and call
    // 10001 throws. Tones are not counted.
    if (++active->calls > active->call_limit) throw FakeMouseRunaway();
}

void write_keys(int fd, const std::string& keys) {
    if (keys.empty()) return;
    if (fd < 0 || ::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot type the scripted keys");
    }
}

void answer_status(FakeMouse& fake, platform::MouseRegs& regs) {
    note("s");
    if (fake.status_used < fake.status.size()) {
        const FakeMouse::Status& next = fake.status[fake.status_used++];
        // The keys enter the pipe before the buttons are returned, so a keyboard check right after
        // this read can find them.
        write_keys(fake.key_fd, next.typed);
        regs.bx = next.buttons;
    } else {
        regs.bx = fake.buttons_after;
    }
}

void answer_motion(FakeMouse& fake, platform::MouseRegs& regs) {
    note("m");
    regs.cx = 0;
    regs.dx = 0;
    if (fake.motion_used < fake.motion.size()) {
        regs.cx = fake.motion[fake.motion_used].first;
        regs.dx = fake.motion[fake.motion_used].second;
        ++fake.motion_used;
    }
}

void answer(platform::MouseRegs& regs) {
    count_call();
    FakeMouse& fake = *active;
    switch (regs.ax) {
    case 0:
        note("r");
        regs.ax = fake.reset_ax;
        break;
    case 3: answer_status(fake, regs); break;
    case 5:
        // The button number in bx counts from 0, so 0 is logged as "p1"; it must be read before
        // the answer overwrites it.
        note("p" + std::to_string(regs.bx + 1));
        regs.bx = 0;
        break;
    case 11: answer_motion(fake, regs); break;
    default: note("f" + std::to_string(regs.ax)); break;
    }
}

void wait(int ticks) {
    count_call();
    note("w" + std::to_string(ticks));
}

void sound(std::int16_t frequency, double seconds) {
    if (frequency == 1200 && std::fabs(seconds - 0.1) < 1e-9) {
        note("b");
    } else {
        note("t" + std::to_string(frequency));
    }
}

[[noreturn]] void throw_exit(int status) { throw ProgramExit{status}; }

}  // namespace

FakeMouse::FakeMouse() {
    active = this;
    platform::mouse_driver_seam = &answer;
    platform::wait_ticks_seam = &wait;
    platform::tone_seam = &sound;
}

FakeMouse::~FakeMouse() {
    platform::mouse_driver_seam = nullptr;
    platform::wait_ticks_seam = nullptr;
    platform::tone_seam = nullptr;
    active = nullptr;
}

int FakeMouse::count(const std::string& entry) const {
    std::istringstream words(log);
    int n = 0;
    // Whole entries are compared, so "w1" does not count "w18".
    for (std::string word; words >> word;) n += word == entry ? 1 : 0;
    return n;
}

MouseConsole::MouseConsole() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
    input_read_fd = fds[0];
    input_write_fd = fds[1];
    mouse.key_fd = input_write_fd;
    char name[] = "/tmp/korvane-mouse-XXXXXX";
    output_fd = mkstemp(name);
    if (output_fd < 0) throw std::runtime_error("cannot create a temporary file");
    output_path = name;
    platform::terminal_open(input_read_fd, output_fd);
    platform::exit_seam = throw_exit;
}

MouseConsole::~MouseConsole() {
    platform::flush_output();
    platform::exit_seam = nullptr;
    // The terminal layer leaves the pipe and the file before they are closed, and after the flush
    // has sent pending output to the file.
    open_terminal_on_null();
    ::close(input_read_fd);
    if (input_write_fd >= 0) ::close(input_write_fd);
    ::close(output_fd);
    ::unlink(output_path.c_str());
}

void MouseConsole::type(const std::string& keys) { write_keys(input_write_fd, keys); }

void MouseConsole::close_input() {
    ::close(input_write_fd);
    // The -1 keeps the destructor from closing the descriptor twice and makes later typing throw.
    input_write_fd = -1;
    mouse.key_fd = -1;
}

std::string MouseConsole::output() const {
    platform::flush_output();
    return read_output_file(output_path);
}

}  // namespace testsupport
