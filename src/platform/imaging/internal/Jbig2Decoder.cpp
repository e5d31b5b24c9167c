/*
 * Reads the first page of a stand-alone JBIG2 file as 8-bit grey pixels through jbig2dec.
 * jbig2Size and implausibleTextRegion both go through walkSegments, which parses segment headers
 * with segmentHeader and hands each visitor the offset of that segment's data. decodeJbig2 runs
 * these checks first, so the page size and the text-region counts are vetted before jbig2dec sees
 * any data. jbig2dec then decodes with a CappedAllocator that bounds its live bytes, and fatal
 * messages are collected through onError into ErrorText. Every failure comes back as a Decoded
 * result with a reason.
 */
#include "platform/imaging/internal/Jbig2Decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <jbig2.h>
#include <new>

namespace vx::imaging::detail {

namespace {

constexpr unsigned char kMagic[8] = {0x97, 'J', 'B', '2', '\r', '\n', 0x1a, '\n'};
constexpr int kPageInformation = 48;
constexpr int kEndOfFile = 51;

// Big-endian: the bytes 00 00 01 02 give 258.
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct SegmentHeader {
    int type = 0;
    std::uint64_t dataLength = 0;
};

// Reads one segment header at `pos`; false when it does not fit or uses the long form of
// referred-to segments (not met in pictures).
bool segmentHeader(Bytes b, std::size_t& pos, SegmentHeader* out) {
    // Comparing the remaining length, not pos + 6, cannot wrap; callers keep pos at most b.size().
    if (b.size() - pos < 6)
        return false;
    const std::uint32_t number = be32(b.data() + pos);
    const unsigned flags = b[pos + 4];
    const unsigned referred = b[pos + 5] >> 5;
    // Counts above 4 are refused as the long form.
    if (referred > 4)
        return false;
    pos += 6;
    // Each referred-to segment number takes 1, 2 or 4 bytes, by this segment's own number: number
    // 300 gives 2.
    const std::size_t refSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
    // References, then a page association of 4 bytes when flag 0x40 is set and 1 otherwise, then
    // the 4-byte data length: two references under number 300 with 0x40 clear give 2*2+1+4 = 9.
    const std::size_t rest = referred * refSize + ((flags & 0x40) ? 4 : 1) + 4;
    if (b.size() - pos < rest)
        return false;
    pos += rest;
    out->type = int(flags & 0x3f);
    // The data length is the last four bytes just skipped.
    out->dataLength = be32(b.data() + pos - 4);
    return true;
}

struct ErrorText {
    std::string fatal;
};

void onError(void* data, const char* msg, Jbig2Severity severity, uint32_t) {
    auto* text = static_cast<ErrorText*>(data);
    // Only the first fatal message is kept, and later ones do not overwrite it.
    if (severity == JBIG2_SEVERITY_FATAL && text->fatal.empty() && msg)
        text->fatal = msg;
}

// jbig2dec allocates for every page and region a file declares, not only the first page we
// checked: its allocations are capped so that a hostile later segment fails instead of
// asking for gigabytes.
struct CappedAllocator {
    // Must stay the first member: the callbacks cast the Jbig2Allocator pointer back to the whole
    // struct.
    Jbig2Allocator base;
    std::size_t cap;
    std::size_t live = 0;
};

// Each block starts with a prefix of this size holding the requested size, so free and realloc can
// adjust live; its size keeps the returned pointer aligned.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

void* cappedAlloc(Jbig2Allocator* a, std::size_t size) {
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    // live never exceeds cap, since every growth is checked against cap - live, so the subtraction
    // cannot wrap; the second test keeps size + kPrefix from wrapping.
    if (size > self->cap - self->live || size > SIZE_MAX - kPrefix)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kPrefix));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    self->live += size;
    return block + kPrefix;
}

void cappedFree(Jbig2Allocator* a, void* p) {
    if (!p)
        return;
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    unsigned char* block = static_cast<unsigned char*>(p) - kPrefix;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    self->live -= size;
    std::free(block);
}

void* cappedRealloc(Jbig2Allocator* a, void* p, std::size_t size) {
    if (!p)
        return cappedAlloc(a, size);
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    unsigned char* block = static_cast<unsigned char*>(p) - kPrefix;
    std::size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    // Shrinking always passes; growth is checked by its difference only.
    if (size > old && (size - old > self->cap - self->live || size > SIZE_MAX - kPrefix))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kPrefix));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    // Only reached on success; a failed realloc leaves the old block and live as they were.
    self->live = self->live - old + size;
    return grown + kPrefix;
}

unsigned be16(const unsigned char* p) {
    return unsigned(p[0]) << 8 | p[1];
}

// Calls visit(header, offset of its data) for each segment in file order until it returns
// false. Random-access files list every segment header first, then the data in that order.
template <typename Visit> void walkSegments(Bytes b, Visit visit) {
    // The flag byte after the 8-byte magic; callers have checked isJbig2, so it exists. Without
    // flag bit 2 a 4-byte page count follows, so headers start at 13 instead of 9.
    const unsigned flags = b[8];
    std::size_t pos = 9 + ((flags & 2) ? 0 : 4);
    if (pos > b.size())
        return;
    const bool sequential = flags & 1;
    std::uint64_t dataAt = 0;
    // Random access: scan past every header up to the end-of-file segment, or up to the first
    // header that does not fit; the data starts where the scan stopped.
    if (!sequential) {
        std::size_t scan = pos;
        SegmentHeader h;
        while (segmentHeader(b, scan, &h) && h.type != kEndOfFile) {
        }
        dataAt = scan;
    }
    while (true) {
        SegmentHeader h;
        if (!segmentHeader(b, pos, &h))
            return;
        if (!visit(h, sequential ? pos : dataAt) || h.type == kEndOfFile)
            return;
        if (sequential) {
            // A data length past the end stops the walk. In random-access files dataAt may run
            // past the end, so visitors check their own bounds.
            if (h.dataLength > b.size() - pos)
                return;
            pos += std::size_t(h.dataLength);
        } else {
            dataAt += h.dataLength;
        }
    }
}

// jbig2dec decodes as many symbol instances as a text region claims, however little data
// follows (for billions, minutes of work): refuse counts no coded data could hold.
std::string implausibleTextRegion(Bytes b) {
    std::string reason;
    walkSegments(b, [&](const SegmentHeader& h, std::uint64_t at) {
        if (h.type != 4 && h.type != 6 && h.type != 7)
            return true;
        std::uint64_t p = at + 17; // after the region's size and place
        // Data past the end stops the walk with no reason, and the decode goes on.
        if (p + 2 > b.size())
            return false;
        const unsigned flags = be16(b.data() + p);
        p += 2;
        if (flags & 1)
            p += 2; // Huffman table choices
        if ((flags & 2) && !(flags & 0x8000))
            p += 4; // refinement template pixels
        if (p + 4 > b.size())
            return false;
        const std::uint64_t instances = be32(b.data() + p);
        // Allows 8 instances per data byte plus 64: 100 bytes allow 864, so a claim of 1000 is
        // refused. dataLength comes from 32 bits, so 8 * dataLength cannot overflow.
        if (instances > 8 * h.dataLength + 64) {
            reason = "a text region claims " + std::to_string(instances) + " symbols in " +
                     std::to_string(h.dataLength) + " bytes";
            return false;
        }
        return true;
    });
    return reason;
}

} // namespace

bool isJbig2(Bytes head) {
    return head.size() >= 9 && std::memcmp(head.data(), kMagic, 8) == 0;
}

Decoded<PictureSize> jbig2Size(Bytes b) {
    using Result = Decoded<PictureSize>;
    if (!isJbig2(b))
        return Result::failed("not a JBIG2 file");
    Result out = Result::failed("the header gives no page size");
    walkSegments(b, [&](const SegmentHeader& h, std::uint64_t at) {
        if (h.type != kPageInformation)
            return true;
        // Data past the end leaves the "no page size" failure; either way the walk stops at the
        // first page information segment.
        if (at + 8 <= b.size()) {
            const std::uint32_t width = be32(b.data() + at);
            const std::uint32_t height = be32(b.data() + at + 4);
            if (height == 0xffffffff) {
                out = Result::failed("pages of a height given only at their end are not read");
            } else {
                out = Result{};
                out.value = {width, height};
            }
        }
        return false;
    });
    return out;
}

Decoded<DecodedPixels> decodeJbig2(Bytes file, std::uint64_t pixelLimit) {
    using Result = Decoded<DecodedPixels>;
    auto size = jbig2Size(file);
    if (!size.ok())
        return Result::failed(size.error);
    const PictureSize s = size.value;
    if (s.width == 0 || s.height == 0)
        return Result::failed("the header gives no picture size");
    // A 2000 x 3000 page is 6,000,000 pixels, refused under a limit of 5,000,000.
    if (s.width * s.height > pixelLimit)
        return Result::failed(std::to_string(s.width) + " x " + std::to_string(s.height) +
                              " pixels is over the limit of " + std::to_string(pixelLimit) +
                              " pixels");
    // Checked before jbig2dec starts, so a refused file costs only the header walk.
    if (std::string reason = implausibleTextRegion(file); !reason.empty())
        return Result::failed(reason);
    ErrorText errors;
    // Room for the page several times over (regions, symbols), whatever the file declares.
    CappedAllocator allocator{{cappedAlloc, cappedFree, cappedRealloc},
                              std::size_t(pixelLimit / 2) + (16u << 20)};
    // allocator and errors are locals that outlive ctx, which is freed on every path below.
    Jbig2Ctx* ctx = jbig2_ctx_new(&allocator.base, Jbig2Options(0), nullptr, onError, &errors);
    if (!ctx)
        return Result::failed("jbig2dec could not start");
    Result out;
    Jbig2Image* page = nullptr;
    // The whole file goes in one call, and a page is asked for only when that call returns 0.
    if (jbig2_data_in(ctx, file.data(), file.size()) == 0)
        page = jbig2_page_out(ctx);
    if (!page) {
        jbig2_ctx_free(ctx);
        return Result::failed(errors.fatal.empty() ? "the file ends before the picture does"
                                                   : "jbig2dec: " + errors.fatal);
    }
    // Holding jbig2dec's page to the header's size keeps the pixel limit checked above true for
    // the buffer sized from it.
    if (page->width != s.width || page->height != s.height) {
        const std::string decoded =
            std::to_string(page->width) + " x " + std::to_string(page->height);
        jbig2_release_page(ctx, page);
        jbig2_ctx_free(ctx);
        return Result::failed("the decoded page is " + decoded + " pixels, the header says " +
                              std::to_string(s.width) + " x " + std::to_string(s.height));
    }
    DecodedPixels& pixels = out.value;
    pixels.width = int(page->width);
    pixels.height = int(page->height);
    pixels.bands = 1;
    try {
        // A bad_alloc here is caught below, and the page and context are still released.
        pixels.data.resize(std::size_t(page->width) * page->height);
        for (std::uint32_t y = 0; y < page->height; ++y) {
            const unsigned char* row = page->data + std::size_t(y) * page->stride;
            unsigned char* dst = pixels.data.data() + std::size_t(y) * page->width;
            for (std::uint32_t x = 0; x < page->width; ++x)
                dst[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    } catch (const std::bad_alloc&) {
        out = Result::failed("not enough memory for the picture");
    }
    jbig2_release_page(ctx, page);
    jbig2_ctx_free(ctx);
    return out;
}

} // namespace vx::imaging::detail
