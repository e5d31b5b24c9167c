#include "platform/imaging/internal/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::imaging::detail {

SafeFile::~SafeFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

SafeFile::SafeFile(SafeFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

SafeFile& SafeFile::operator=(SafeFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

Status loadFailure(const std::string& path, const std::string& step, const std::string& reason) {
    return Status::failure(path + ": " + step + ": " + reason);
}

Result<SafeFile> SafeFile::open(const std::string& path) {
    if (path.empty())
        return loadFailure(path, "open", "no file name");
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer; it is rejected
    // below anyway, and the flag has no effect on reading regular files.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return loadFailure(path, "open", std::strerror(errno));
    SafeFile file;
    file.fd_ = fd;
    file.path_ = path;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return loadFailure(path, "open", std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return loadFailure(path, "open", "is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return loadFailure(path, "open", "not a regular file");
    if (st.st_size <= 0)
        return loadFailure(path, "open", "empty file");
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

std::vector<unsigned char> SafeFile::head(std::size_t count) const {
    std::vector<unsigned char> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

Result<std::vector<unsigned char>> SafeFile::readAll() const {
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(size_);
    } catch (const std::bad_alloc&) {
        return loadFailure(path_, "read", "file too large to read into memory");
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return loadFailure(path_, "read", std::strerror(errno));
        if (n == 0)
            return loadFailure(path_, "read", "file shrank while being read");
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::string SafeFile::descriptorPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

} // namespace vx::imaging::detail
