#include "fake_mouse.h"

#include <cmath>
#include <sstream>

#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"

namespace testsupport {

namespace {

FakeMouse* active = nullptr;

void note(const std::string& entry) {
    if (!active->log.empty()) active->log += ' ';
    active->log += entry;
}

void answer(platform::MouseRegs& regs) {
    FakeMouse& fake = *active;
    if (++fake.calls > fake.call_limit) throw FakeMouseRunaway();
    switch (regs.ax) {
    case 0:
        note("r");
        regs.ax = fake.reset_ax;
        break;
    case 3:
        note("s");
        regs.bx = fake.buttons_used < fake.buttons.size() ? fake.buttons[fake.buttons_used++]
                                                         : fake.buttons_after;
        break;
    case 5:
        note("p" + std::to_string(regs.bx + 1));
        regs.bx = 0;
        break;
    case 11:
        note("m");
        if (fake.motion_used < fake.motion.size()) {
            regs.cx = fake.motion[fake.motion_used].first;
            regs.dx = fake.motion[fake.motion_used].second;
            ++fake.motion_used;
        } else {
            regs.cx = 0;
            regs.dx = 0;
        }
        break;
    default:
        note("f" + std::to_string(regs.ax));
        break;
    }
}

void wait(int ticks) {
    if (++active->calls > active->call_limit) throw FakeMouseRunaway();
    note("w" + std::to_string(ticks));
}

void sound(std::int16_t frequency, double seconds) {
    if (frequency == 1200 && std::fabs(seconds - 0.1) < 1e-9) {
        note("b");
    } else {
        note("t" + std::to_string(frequency));
    }
}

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
    for (std::string word; words >> word;) n += word == entry ? 1 : 0;
    return n;
}

}  // namespace testsupport
