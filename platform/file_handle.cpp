/*
 * Closes an owned descriptor once, with -1 marking an empty handle.
 */
#include "platform/file_handle.h"

#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() { close(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Moving onto itself would otherwise close the descriptor.
    if (this != &other) {
        close();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

void FileDescriptor::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace platform
