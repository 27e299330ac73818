// Work shared among threads: every part done once, pieces taken in their
// order whatever order the threads finish them in, a refusal or a failure
// stopping the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel.h"

namespace {

TEST(Parallel, EveryPartIsDoneOnce) {
    // The counts run from no work at all to 1000 items, and 64 jobs for 5 items covers more
    // threads than there is work.
    for (unsigned jobs : {1u, 2u, 7u, 64u}) {
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
            // The counters start at zero and are atomic, so an item handed to two threads shows as
            // 2 instead of being a data race.
            std::vector<std::atomic<int>> done(count);
            platform::run_in_parts(count, jobs, [&](std::size_t first, std::size_t last) {
                for (std::size_t i = first; i < last; ++i) ++done[i];
            });
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(done[i].load(), 1) << jobs << " jobs, " << i;
        }
    }
}

TEST(Parallel, PiecesAreTakenInTheirOrder) {
    for (unsigned jobs : {1u, 2u, 7u}) {
        // A plain string with no lock: the test relies on the taking callback never running on two
        // threads at once.
        std::string taken;
        const bool all = platform::make_pieces_in_order(
            200, jobs,
            [](std::size_t i, std::string& text) {
                // Pieces finish out of order: the even ones take longer.
                if (i % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                text = std::to_string(i) + ",";
            },
            [&](std::string_view piece) {
                taken += piece;
                return true;
            });
        EXPECT_TRUE(all);
        std::string expected;
        for (int i = 0; i < 200; ++i) expected += std::to_string(i) + ",";
        EXPECT_EQ(taken, expected) << jobs << " jobs";
    }
}

TEST(Parallel, ARefusedPieceStopsTheRest) {
    for (unsigned jobs : {1u, 3u}) {
        // Atomic because the making callback may run on several threads, while the count of taken
        // pieces is touched by the taking callback alone.
        std::atomic<int> made{0};
        int taken = 0;
        const bool all = platform::make_pieces_in_order(
            10000, jobs, [&](std::size_t, std::string& text) {
                text = "x";
                ++made;
            },
            [&](std::string_view) { return ++taken < 5; });
        // The fifth call makes the count 5, and 5 < 5 is false, so the refused piece is counted
        // too. With 3 jobs at most 5 + 2 * 3 = 11 of the 10000 pieces may have been made.
        EXPECT_FALSE(all);
        EXPECT_EQ(taken, 5);
        // No more pieces are made than the slots ahead of the refusal hold.
        EXPECT_LE(made.load(), 5 + 2 * static_cast<int>(jobs));
    }
}

TEST(Parallel, AFailureIsThrownToTheCaller) {
    for (unsigned jobs : {1u, 4u}) {
        EXPECT_THROW(platform::make_pieces_in_order(
                         100, jobs,
                         [](std::size_t i, std::string& text) {
                             // Piece 37 fails after others may have been made and taken, so the
                             // exception has to cross from the making side to the caller.
                             if (i == 37) throw std::runtime_error("no memory");
                             text = "x";
                         },
                         [](std::string_view) { return true; }),
                     std::runtime_error);
        EXPECT_THROW(platform::run_in_parts(100, jobs,
                                            [](std::size_t first, std::size_t) {
                                                // True for every non-empty part of the 100 items, so
                                                // several parts may throw at once, yet the caller
                                                // catches a single exception.
                                                if (first < 100) throw std::runtime_error("no memory");
                                            }),
                     std::runtime_error);
    }
}

TEST(Parallel, TheCoresAreTheAffinitys) {
    EXPECT_GE(platform::usable_cores(), 1u);
    // The standard library may return 0 when the number of threads is unknown; the limit is then
    // 65536.
    EXPECT_LE(platform::usable_cores(), std::thread::hardware_concurrency() == 0 ? 1u << 16
                                                                                  : std::thread::hardware_concurrency());
}

}  // namespace
