/*
 * Implements the write-then-rename file. create() opens a new, randomly named temporary file in
 * the target's folder, or, while a Lend on this thread lends a file whose temporary path is asked
 * for, a duplicate of that file's descriptor marked borrowed. write() pushes every byte through
 * the descriptor, and commit() closes it and renames the temporary file over the target; a
 * borrowed file is only closed, and the lender renames. discard(), which the destructor and failed
 * commits call, closes the descriptor and removes an unborrowed temporary file. Moves empty the
 * source, so only one object ever discards a given file.
 */
#include "platform/imaging/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vx::imaging {

namespace {

// Examples: "a.tif" gives ".", "/a.tif" gives "/", "/x/a.tif" gives "/x"; the temporary file
// shares the target's folder so that rename() never crosses file systems.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Eight characters, each drawn from 36 symbols; the engine is per thread, so concurrent writers
// never share generator state.
std::string randomSuffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text(8, '0');
    for (char& c : text)
        c = digits[engine() % (sizeof digits - 1)];
    return text;
}

std::string systemError(int code) {
    return std::strerror(code);
}

// The innermost living Lend on this thread; each Lend restores the one before it, so lends can
// nest.
thread_local const AtomicFile* tLent = nullptr;

} // namespace

AtomicFile::Lend::Lend(const AtomicFile& file) : previous_(tLent) {
    tLent = &file;
}

AtomicFile::Lend::~Lend() {
    tLent = previous_;
}

Result<AtomicFile> AtomicFile::create(const std::string& targetPath) {
    if (targetPath.empty() || targetPath.back() == '/')
        return Status::failure("write \"" + targetPath + "\": not a file name");
    // Only an exact match of the lent temporary path, with the lent descriptor still open, is
    // redirected; every other path gets a fresh temporary file.
    if (tLent && tLent->fd_ >= 0 && targetPath == tLent->tempPath_) {
        // Its own descriptor, so that a writer that closes what it is given (libtiff) leaves
        // the lent one open; a write tried again starts from an empty file.
        const int fd = ::fcntl(tLent->fd_, F_DUPFD_CLOEXEC, 0);
        if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
            const int code = errno;
            if (fd >= 0)
                ::close(fd);
            return Status::failure("write \"" + targetPath + "\": " + systemError(code));
        }
        AtomicFile file;
        file.fd_ = fd;
        file.tempPath_ = targetPath;
        file.targetPath_ = targetPath;
        file.borrowed_ = true;
        return file;
    }
    const std::string folder = folderOf(targetPath);
    // EEXIST means the random name is taken, so another is tried; any other error ends at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/.vx-" + randomSuffix() + ".tmp";
        // 0666 before the umask, the mode an ordinary new file gets. Read access too:
        // libtiff reads back the previous page when it links the next one.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            AtomicFile file;
            file.fd_ = fd;
            file.tempPath_ = std::move(temp);
            file.targetPath_ = targetPath;
            return file;
        }
        if (errno != EEXIST)
            return Status::failure("write \"" + targetPath + "\": cannot create a file in \"" +
                                   folder + "\": " + systemError(errno));
    }
    return Status::failure("write \"" + targetPath + "\": no free temporary name in \"" + folder +
                           "\"");
}

AtomicFile::~AtomicFile() {
    discard();
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(other.fd_), tempPath_(std::move(other.tempPath_)),
      targetPath_(std::move(other.targetPath_)), borrowed_(other.borrowed_) {
    // The moved-from object keeps no descriptor and no temporary path, so its destructor's
    // discard() touches nothing.
    other.fd_ = -1;
    other.tempPath_.clear();
    other.borrowed_ = false;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        // Whatever this object held is closed and removed before the other's file is taken over.
        discard();
        fd_ = other.fd_;
        tempPath_ = std::move(other.tempPath_);
        targetPath_ = std::move(other.targetPath_);
        borrowed_ = other.borrowed_;
        other.fd_ = -1;
        other.tempPath_.clear();
        other.borrowed_ = false;
    }
    return *this;
}

Status AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0)
        return Status::failure("write \"" + targetPath_ + "\": file is not open");
    const char* bytes = static_cast<const char*>(data);
    // write() may take fewer bytes than asked, so the loop advances past each part it writes and
    // retries a call interrupted by a signal.
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::failure("write \"" + targetPath_ + "\": " + systemError(errno));
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Status AtomicFile::commit() {
    if (fd_ < 0 || tempPath_.empty())
        return Status::failure("write \"" + targetPath_ + "\": file is not open");
    const int fd = fd_;
    // Cleared before close(), so the discard() after a failed close cannot close the same
    // descriptor twice.
    fd_ = -1;
    // close() reports delayed write errors (full disk on some file systems).
    if (::close(fd) != 0) {
        const int code = errno;
        discard();
        return Status::failure("write \"" + targetPath_ + "\": " + systemError(code));
    }
    if (borrowed_) {
        // The lender renames the file when its name is known.
        tempPath_.clear();
        borrowed_ = false;
        return {};
    }
    // Within one folder rename() replaces an existing target in one step, so readers see either
    // the old file or the complete new one.
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        const int code = errno;
        discard();
        return Status::failure("write \"" + targetPath_ +
                               "\": cannot move into place: " + systemError(code));
    }
    tempPath_.clear();
    return {};
}

Status AtomicFile::commitAs(const std::string& targetPath) {
    targetPath_ = targetPath;
    return commit();
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // A borrowed path belongs to the lender and is left in place.
    if (!tempPath_.empty() && !borrowed_)
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
    borrowed_ = false;
}

} // namespace vx::imaging
