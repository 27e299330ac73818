// A menu reaches the terminal in one write: the clear, the title and every
// item, although typed-ahead keys are discarded in between.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/menu.h"
#include "platform/terminal.h"
#include "shell/menus.h"
#include "support/console_script.h"
#include "support/pseudo_terminal.h"

namespace {

[[noreturn]] void throw_exit(int status) { throw testsupport::ProgramExit{status}; }

// The input is a pseudo-terminal, so typed-ahead keys are really discarded;
// the output a packet socket, which keeps every write a message of its own.
class MenuWrites : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        program_end_ = ends[0];
        test_end_ = ends[1];
        platform::terminal_open(slave_, program_end_);
        platform::exit_seam = throw_exit;
    }

    void TearDown() override {
        platform::exit_seam = nullptr;
        platform::terminal_restore();
        testsupport::open_terminal_on_null();
        for (int fd : {program_end_, test_end_}) {
            if (fd >= 0) ::close(fd);
        }
    }

    // Every write the program makes, one string each, until it closes its
    // end; `answer` is typed once a write holding `ready_mark` came.
    void collect(const std::string& ready_mark, const std::string& answer) {
        for (;;) {
            pollfd ready{test_end_, POLLIN, 0};
            if (::poll(&ready, 1, 10000) != 1) break;
            std::vector<char> message(65536);
            const ssize_t got = ::recv(test_end_, message.data(), message.size(), 0);
            if (got <= 0) break;
            writes_.emplace_back(message.data(), static_cast<std::size_t>(got));
            if (writes_.back().find(ready_mark) != std::string::npos) {
                ASSERT_EQ(::write(master_, answer.data(), answer.size()),
                          static_cast<ssize_t>(answer.size()));
            }
        }
    }

    testsupport::PseudoTerminal pty_;
    const int master_ = pty_.master;
    const int slave_ = pty_.slave;
    int program_end_ = -1;
    int test_end_ = -1;
    std::vector<std::string> writes_;
};

TEST_F(MenuWrites, TheMainMenuIsOneWrite) {
    const std::string title = "MAIN MENU -- FFT GRAPHING FUNCTIONS";
    const std::string last_item = "J Display data file (HPGL, graphics screen, or printer)";
    std::thread reader([&] { collect(last_item, "\r"); });
    console::menu_set_selection(0);
    // Enter on "Quit" ends it.
    const std::optional<int> status = testsupport::exit_status_of(shell::main_loop);
    ::shutdown(program_end_, SHUT_WR);
    reader.join();
    EXPECT_EQ(status, 0);

    std::size_t with_title = 0;
    for (const std::string& write : writes_) {
        if (write.find(title) == std::string::npos) continue;
        ++with_title;
        const std::size_t clear = write.find("\x1b[2J");
        ASSERT_NE(clear, std::string::npos);
        EXPECT_LT(clear, write.find(title));
        EXPECT_NE(write.find("A Quit"), std::string::npos);
        EXPECT_GT(write.find(last_item), write.find(title));
    }
    EXPECT_EQ(with_title, 1u) << testing::PrintToString(writes_);
}

}  // namespace
