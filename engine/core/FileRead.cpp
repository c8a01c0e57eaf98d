#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

int openRegular(const std::string& path, FileReadResult& r, struct stat& st) {
    // O_NONBLOCK: opening a FIFO with no writer must not hang the launch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        r.error = err == ENOENT || err == ENOTDIR ? FileReadError::Missing : FileReadError::Unreadable;
        r.why = std::strerror(err);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        r.error = FileReadError::Unreadable;
        r.why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = FileReadError::NotRegular;
        r.why = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

template <class Buffer>
FileReadResult readInto(const std::string& path, Buffer& out, size_t maxBytes) {
    out.clear();
    FileReadResult r;
    auto failWith = [&](FileReadError e, const std::string& why) {
        out.clear();
        r.error = e;
        r.why = why;
        return r;
    };
    struct stat st {};
    const int fd = openRegular(path, r, st);
    if (fd < 0) return r;
    if (maxBytes && uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return failWith(FileReadError::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    try {
        // Straight into the buffer at the size fstat gave; then on, in
        // case the file grew meanwhile, until the end.
        size_t got = 0;
        out.resize(size_t(st.st_size));
        for (;;) {
            if (got == out.size()) {
                if (maxBytes && got >= maxBytes) {
                    char probe;
                    const ssize_t more = ::read(fd, &probe, 1);
                    if (more == 0) break;
                    ::close(fd);
                    return failWith(FileReadError::TooLarge,
                                    "larger than " + std::to_string(maxBytes) + " bytes");
                }
                size_t grow = std::max<size_t>(4096, out.size() / 2);
                if (maxBytes) grow = std::min(grow, maxBytes - got);
                out.resize(got + grow);
            }
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(fd);
                return failWith(FileReadError::Unreadable, std::strerror(err));
            }
            if (n == 0) break;
            got += size_t(n);
        }
        out.resize(got);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return failWith(FileReadError::TooLarge, "out of memory");
    }
    ::close(fd);
    return r;
}

}  // namespace

FileReadResult checkReadable(const std::string& path) {
    FileReadResult r;
    struct stat st {};
    const int fd = openRegular(path, r, st);
    if (fd < 0) return r;
    char byte;
    while (::pread(fd, &byte, 1, 0) < 0) {
        if (errno == EINTR) continue;
        r.error = FileReadError::Unreadable;
        r.why = std::strerror(errno);
        break;
    }
    ::close(fd);
    return r;
}

FileReadResult readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    return readInto(path, out, maxBytes);
}

FileReadResult readWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    return readInto(path, out, maxBytes);
}

}  // namespace engine
