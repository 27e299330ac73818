/*
 * Holds unsent output in one shared string, without locking.
 */
#include "platform/output_buffer.h"

#include <string>

namespace platform {
namespace {

std::string pending;

}  // namespace

void write_raw(std::string_view bytes) { pending.append(bytes); }

// The view is valid only until the next write_raw or drop_pending_output.
std::string_view pending_output() { return pending; }

void drop_pending_output() { pending.clear(); }

}  // namespace platform
