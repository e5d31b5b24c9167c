#include "platform/imaging/internal/PngChecksums.h"

#include "platform/imaging/internal/SafeFile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <libdeflate.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vx::imaging::detail {

namespace {

constexpr std::uint64_t kSignatureBytes = 8;

// Reads exactly `count` bytes at `offset`; false when the file ends first or cannot be read.
bool readAt(int fd, std::uint64_t offset, unsigned char* to, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, to, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += std::uint64_t(got);
        count -= std::size_t(got);
    }
    return true;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

} // namespace

Status checkPngChecksums(const SafeFile& file) {
    std::vector<unsigned char> buffer(1 << 20);
    std::uint64_t offset = kSignatureBytes;
    for (;;) {
        std::array<unsigned char, 8> head{};
        if (!readAt(file.fd(), offset, head.data(), head.size()))
            return {}; // ends early: the loader says so
        const std::uint64_t length = bigEndian32(head.data());
        const std::string type(reinterpret_cast<const char*>(head.data() + 4), 4);
        if (length > 0x7fffffffu || offset + 12 + length > file.size())
            return {};
        // The checksum covers the type and the data.
        std::uint32_t crc = libdeflate_crc32(0, head.data() + 4, 4);
        std::uint64_t at = offset + 8;
        for (std::uint64_t left = length; left > 0;) {
            const std::size_t part = std::size_t(std::min<std::uint64_t>(left, buffer.size()));
            if (!readAt(file.fd(), at, buffer.data(), part))
                return {};
            crc = libdeflate_crc32(crc, buffer.data(), part);
            at += part;
            left -= part;
        }
        std::array<unsigned char, 4> stored{};
        if (!readAt(file.fd(), at, stored.data(), stored.size()))
            return {};
        const bool critical = (head[4] & 0x20) == 0;
        if (critical && bigEndian32(stored.data()) != crc)
            return loadFailure(file.path(), "decode",
                               "the " + type +
                                   " chunk is damaged (its checksum does not match its data)");
        if (type == "IEND")
            return {};
        offset = at + 4;
    }
}

} // namespace vx::imaging::detail
