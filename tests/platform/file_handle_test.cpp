// A descriptor handle closes what it holds, once, however it is handed on.
#include "platform/file_handle.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <utility>

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesWhatItHoldsOnceWhereverItGoes) {
    const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int second = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    {
        platform::FileDescriptor held(first);
        platform::FileDescriptor moved(std::move(held));
        EXPECT_EQ(held.fd, -1);
        moved = platform::FileDescriptor(second);  // the first is closed here
        EXPECT_FALSE(is_open(first));
        EXPECT_TRUE(is_open(second));
    }
    EXPECT_FALSE(is_open(second));
}

}  // namespace
