/*
 * Splits a large job over threads in two ways: ranges of an array, handed out in no fixed order,
 * and pieces of text made on several threads but consumed in index order on the caller's. In both,
 * workers draw the next index from a counter under a mutex and run the callback unlocked, so
 * callbacks run concurrently and must tolerate that. The first exception from a worker is kept,
 * stops further handing out, and is rethrown on the caller's thread after all threads are joined.
 * The shared state lives on the caller's stack, which is why the join must come first.
 */
#include "platform/parallel.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Starts up to `count` threads running `body`; as many as the system gave.
std::vector<std::thread> start_threads(unsigned count, const std::function<void()>& body) {
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i) {
        try {
            // Each thread gets its own copy of body, so the caller's temporary may die; the copies
            // still refer to the same captured variables.
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            // Letting the exception out would destroy joinable threads, which ends the program.
            break;
        }
    }
    return threads;
}

void join_all(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

void run_in_parts(std::size_t count, unsigned jobs, const std::function<void(std::size_t, std::size_t)>& work) {
    // With 8 jobs and a count of 3 there are 3 parts; a count of 0 gives one call, work(0, 0).
    const std::size_t parts = jobs <= 1 ? 1 : std::min<std::size_t>(jobs, count);
    if (parts <= 1) {
        work(0, count);
        return;
    }
    // Each thread takes the next part not yet taken, so that a thread the
    // system refused leaves no part undone; the caller's thread takes parts too.
    std::mutex mutex;
    std::size_t next = 0;
    std::exception_ptr failure;
    auto take_parts = [&] {
        for (;;) {
            std::size_t part = 0;
            {
                std::lock_guard lock(mutex);
                if (next == parts || failure) return;
                part = next++;
            }
            try {
                // Neighbouring parts share a bound, so nothing is skipped or done twice: 10 items
                // in 4 parts give 0-2, 2-5, 5-7 and 7-10, ends excluded.
                work(count * part / parts, count * (part + 1) / parts);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads = start_threads(static_cast<unsigned>(parts - 1), take_parts);
    take_parts();
    join_all(threads);
    if (failure) std::rethrow_exception(failure);
}

bool make_pieces_in_order(std::size_t pieces, unsigned jobs,
                          const std::function<void(std::size_t, std::string&)>& make,
                          const std::function<bool(std::string_view)>& take) {
    std::string text;
    if (jobs <= 1 || pieces <= 1) {
        for (std::size_t i = 0; i < pieces; ++i) {
            text.clear();
            make(i, text);
            if (!take(text)) return false;
        }
        return true;
    }
    struct Slot {
        std::string text;
        bool ready = false;
    };
    // With 4 jobs there are 8 slots: piece 8 reuses slot 0 and waits until piece 0 is taken.
    const std::size_t slot_count = 2 * static_cast<std::size_t>(jobs);
    std::vector<Slot> slots(slot_count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;   // the next piece to make
    std::size_t taken = 0;  // pieces taken so far
    bool stop = false;
    std::exception_ptr failure;
    auto make_some = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // Piece i goes into slot i % slot_count, free once piece i - slot_count is taken.
            changed.wait(lock, [&] { return stop || next == pieces || next < taken + slot_count; });
            if (stop || next == pieces) return;
            const std::size_t piece = next++;
            Slot& slot = slots[piece % slot_count];
            lock.unlock();
            try {
                slot.text.clear();
                make(piece, slot.text);
            } catch (...) {
                lock.lock();
                if (!failure) failure = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            lock.lock();
            slot.ready = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads =
        start_threads(static_cast<unsigned>(std::min<std::size_t>(jobs, pieces)), make_some);
    // No piece has been made yet, so the serial path can start from the beginning.
    if (threads.empty()) return make_pieces_in_order(pieces, 1, make, take);
    bool all_taken = true;
    std::exception_ptr take_failure;
    for (std::size_t i = 0; i < pieces; ++i) {
        Slot& slot = slots[i % slot_count];
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.ready || stop; });
        if (!slot.ready) {
            all_taken = false;
            break;
        }
        // The slot stays untouched while take reads it, because its next piece cannot start until
        // taken passes i.
        lock.unlock();
        bool accepted = false;
        try {
            accepted = take(slot.text);
        } catch (...) {
            take_failure = std::current_exception();
        }
        lock.lock();
        slot.ready = false;
        taken = i + 1;
        changed.notify_all();
        if (!accepted) {
            all_taken = false;
            break;
        }
    }
    {
        // Set under the mutex, so that a worker about to wait cannot miss it and block the join.
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    join_all(threads);
    if (failure) std::rethrow_exception(failure);
    if (take_failure) std::rethrow_exception(take_failure);
    return all_taken;
}

}  // namespace platform
