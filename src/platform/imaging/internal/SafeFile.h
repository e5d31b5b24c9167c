#pragma once

// Inside the imaging layer only: opening untrusted photo files.

#include "platform/imaging/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::imaging::detail {

// An open, read-only descriptor of a regular file; closed when the last owner goes.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    SafeFile(SafeFile&& other) noexcept;
    SafeFile& operator=(SafeFile&& other) noexcept;

    // Opens the path exactly as given. Anything but a regular file (a folder, a FIFO, a
    // device) fails at once without blocking; so does an empty file.
    static Result<SafeFile> open(const std::string& path);

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // The first bytes of the file (fewer if it is shorter).
    std::vector<unsigned char> head(std::size_t count) const;
    // The whole file; fails when it cannot be read completely.
    Result<std::vector<unsigned char>> readAll() const;
    // A name that reopens this very file through the descriptor, for libraries that only
    // take file names. It contains no part of the user's file name.
    std::string descriptorPath() const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
};

// "<path>: <step>: <reason>", the form of every loading failure.
Status loadFailure(const std::string& path, const std::string& step, const std::string& reason);

} // namespace vx::imaging::detail
