/*
 * Opens a connected master and slave terminal pair and closes both on destruction.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

PseudoTerminal::PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    // A failure at any step leaves the slave at -1; the master is closed here because a throwing
    // constructor runs no destructor.
    if (slave < 0) {
        if (master >= 0) ::close(master);
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slave);
    ::close(master);
}

}  // namespace testsupport
