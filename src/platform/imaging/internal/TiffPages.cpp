#include "platform/imaging/internal/TiffPages.h"

#include "platform/imaging/internal/SafeFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <unordered_set>

namespace vx::imaging::detail {

namespace {

// More pages than any real document has; a chain longer than this is refused.
constexpr std::size_t kMaxPages = 1u << 20;

bool readAt(int fd, std::uint64_t offset, unsigned char* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t decode(const unsigned char* bytes, int size, bool littleEndian) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (littleEndian ? i : size - 1 - i);
        value |= std::uint64_t(bytes[i]) << shift;
    }
    return value;
}

// Bytes that replace the file's own at one place.
struct Patch {
    std::uint64_t at = 0;
    std::array<unsigned char, 8> bytes{};
    int size = 0;
};

Patch encode(std::uint64_t at, std::uint64_t value, int size, bool littleEndian) {
    Patch patch;
    patch.at = at;
    patch.size = size;
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (littleEndian ? i : size - 1 - i);
        patch.bytes[std::size_t(i)] = static_cast<unsigned char>(value >> shift);
    }
    return patch;
}

// The file as the loader sees it: read from our descriptor, with the patches laid over it.
struct PatchedView {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::array<Patch, 2> patches;

    ~PatchedView() {
        if (fd >= 0)
            ::close(fd);
    }
};

gint64 readView(VipsSourceCustom*, void* buffer, gint64 length, gpointer data) {
    auto* view = static_cast<PatchedView*>(data);
    if (length <= 0 || view->position >= view->size)
        return 0;
    const std::uint64_t want =
        std::min<std::uint64_t>(std::uint64_t(length), view->size - view->position);
    auto* bytes = static_cast<unsigned char*>(buffer);
    ssize_t n;
    do {
        n = ::pread(view->fd, bytes, want, static_cast<off_t>(view->position));
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return n;
    const std::uint64_t start = view->position, end = start + std::uint64_t(n);
    for (const Patch& patch : view->patches) {
        for (int i = 0; i < patch.size; ++i) {
            const std::uint64_t at = patch.at + std::uint64_t(i);
            if (at >= start && at < end)
                bytes[at - start] = patch.bytes[std::size_t(i)];
        }
    }
    view->position = end;
    return n;
}

gint64 seekView(VipsSourceCustom*, gint64 offset, int whence, gpointer data) {
    auto* view = static_cast<PatchedView*>(data);
    gint64 base = 0;
    if (whence == SEEK_CUR)
        base = gint64(view->position);
    else if (whence == SEEK_END)
        base = gint64(view->size);
    else if (whence != SEEK_SET)
        return -1;
    const gint64 target = base + offset;
    if (target < 0)
        return -1;
    view->position = std::uint64_t(target);
    return target;
}

void dropView(gpointer data) {
    delete static_cast<PatchedView*>(data);
}

} // namespace

Result<TiffPages> TiffPages::walk(const SafeFile& file) {
    const auto refuse = [&](const char* why) {
        return loadFailure(file.path(), "page directories", why);
    };
    unsigned char header[16] = {};
    if (file.size() < 8 || !readAt(file.fd(), 0, header, 8))
        return refuse("too short for a TIFF");
    TiffPages pages;
    if (header[0] == 'I' && header[1] == 'I')
        pages.littleEndian_ = true;
    else if (header[0] == 'M' && header[1] == 'M')
        pages.littleEndian_ = false;
    else
        return refuse("not a TIFF");
    const bool le = pages.littleEndian_;
    const std::uint64_t magic = decode(header + 2, 2, le);
    std::uint64_t next = 0;
    if (magic == 42) {
        next = decode(header + 4, 4, le);
    } else if (magic == 43) {
        pages.big_ = true;
        if (file.size() < 16 || !readAt(file.fd(), 0, header, 16) ||
            decode(header + 4, 2, le) != 8 || decode(header + 6, 2, le) != 0)
            return refuse("not a BigTIFF");
        next = decode(header + 8, 8, le);
    } else {
        return refuse("not a TIFF");
    }
    const int countSize = pages.big_ ? 8 : 2;
    const std::uint64_t entrySize = pages.big_ ? 20 : 12;
    const int linkSize = pages.big_ ? 8 : 4;
    const std::uint64_t headerSize = pages.big_ ? 16 : 8;
    std::unordered_set<std::uint64_t> seen;
    while (next != 0) {
        if (next < headerSize || next > file.size() - std::uint64_t(countSize))
            return refuse("a directory lies outside the file");
        if (!seen.insert(next).second)
            return refuse("the directories form a loop");
        if (pages.directories_.size() >= kMaxPages)
            return refuse("too many pages");
        unsigned char bytes[8] = {};
        if (!readAt(file.fd(), next, bytes, std::size_t(countSize)))
            return refuse("a directory cannot be read");
        const std::uint64_t entries = decode(bytes, countSize, le);
        if (entries > (file.size() - next) / entrySize)
            return refuse("a directory runs past the end of the file");
        const std::uint64_t linkAt = next + std::uint64_t(countSize) + entries * entrySize;
        if (linkAt > file.size() - std::uint64_t(linkSize) ||
            !readAt(file.fd(), linkAt, bytes, std::size_t(linkSize)))
            return refuse("a directory runs past the end of the file");
        pages.directories_.push_back({next, linkAt});
        next = decode(bytes, linkSize, le);
    }
    if (pages.directories_.empty())
        return refuse("no page");
    return pages;
}

VipsSource* TiffPages::pageSource(const SafeFile& file, std::size_t index) const {
    if (index >= directories_.size())
        return nullptr;
    auto view = std::make_unique<PatchedView>();
    view->fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (view->fd < 0)
        return nullptr;
    view->size = file.size();
    const int linkSize = big_ ? 8 : 4;
    const Directory& page = directories_[index];
    view->patches[0] = encode(big_ ? 8 : 4, page.offset, linkSize, littleEndian_);
    view->patches[1] = encode(page.nextAt, 0, linkSize, littleEndian_);
    VipsSourceCustom* source = vips_source_custom_new();
    if (!source)
        return nullptr;
    PatchedView* raw = view.release();
    g_object_set_data_full(G_OBJECT(source), "vellumix-page-view", raw, dropView);
    g_signal_connect(source, "read", G_CALLBACK(readView), raw);
    g_signal_connect(source, "seek", G_CALLBACK(seekView), raw);
    return VIPS_SOURCE(source);
}

} // namespace vx::imaging::detail
