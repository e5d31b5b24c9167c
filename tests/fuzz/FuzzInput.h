#pragma once

// For the fuzz targets that read their input as a photo file.

#include "platform/imaging/internal/SafeFile.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The input as an open file: one anonymous in-memory file per target, rewritten for every
// input. Fails as SafeFile::open does on an empty file, or when the file cannot be written.
inline vx::imaging::Result<vx::imaging::detail::SafeFile> inputFile(const std::uint8_t* data,
                                                                    std::size_t size) {
    static const int fd = ::memfd_create("fuzz-input", 0);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        (size > 0 && ::pwrite(fd, data, size, 0) != ssize_t(size)))
        return vx::imaging::Status::failure("fuzz input: no in-memory file");
    return vx::imaging::detail::SafeFile::open("/proc/self/fd/" + std::to_string(fd));
}
