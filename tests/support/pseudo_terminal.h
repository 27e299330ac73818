// A pseudo-terminal of the test's own, for the terminal layer to read as a
// keyboard: keys typed into the master side arrive at the slave side.
#pragma once

namespace testsupport {

struct PseudoTerminal {
    PseudoTerminal();  // throws std::runtime_error when none can be opened
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master = -1;
    int slave = -1;
};

}  // namespace testsupport
