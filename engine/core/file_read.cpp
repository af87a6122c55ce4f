/*
 * Reads a whole regular file into memory without ever holding more than one byte beyond the
 * caller's bound. The open file is checked by its descriptor, so the type and size belong to the
 * very file that is then read, and the read loop enforces the bound again. Every return after a
 * successful open closes the descriptor first.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

FileRead readRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    FileRead out;
    // Without O_NONBLOCK opening a pipe would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only ENOENT counts as Missing; a refused permission, for example, gives Unreadable.
    if (fd < 0) {
        out.result = errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
        out.error = std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.result = FileRead::Unreadable;
        out.error = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
        ::close(fd);
        return out;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        out.result = FileRead::TooLarge;
        out.error = std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
        ::close(fd);
        return out;
    }
    // The file may grow while it is read: reading goes on to one byte past the bound.
    out.bytes.resize(size_t(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        // With a bound of 16, a 10-byte file gets an 11-byte buffer: one read brings 10, the next
        // returns 0 and ends the loop. If the file has grown and fills all 11, the buffer becomes
        // min(17, 22) = 17.
        if (done == out.bytes.size()) {
            if (done > maxBytes) break;
            out.bytes.resize(std::min(maxBytes + 1, done * 2));
        }
        ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.result = FileRead::Unreadable;
            out.error = std::strerror(errno);
            out.bytes.clear();
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done > maxBytes) {
        out.result = FileRead::TooLarge;
        out.error = "more than " + std::to_string(maxBytes) + " bytes";
        out.bytes.clear();
        return out;
    }
    out.bytes.resize(done);
    out.result = FileRead::Read;
    return out;
}

}  // namespace engine
