// Work shared among the cores a large job may use: parts of an array on
// threads of their own, and pieces of text made on threads and taken in
// order on the caller's. With one job everything runs on the caller's
// thread; a thread that cannot be started leaves its share to the others.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The cores the process may run on (its CPU affinity), at least 1.
unsigned usable_cores();

// Runs work(first, last) on `jobs` parts of [0, count) (fewer when count
// is small), each on a thread of its own, and returns when all are done.
void run_in_parts(std::size_t count, unsigned jobs, const std::function<void(std::size_t, std::size_t)>& work);

// Makes `pieces` pieces of text with make(index, text) on `jobs` threads
// and gives them to take() in order on the calling thread, holding at most
// two a job at once; stops at the first piece take() refuses (false) and
// returns whether every piece was taken. An exception a piece throws is
// thrown here once the threads are done.
bool make_pieces_in_order(std::size_t pieces, unsigned jobs,
                          const std::function<void(std::size_t, std::string&)>& make,
                          const std::function<bool(std::string_view)>& take);

}  // namespace platform
