#pragma once

// Inside the imaging layer only: opening page k of a multi-page TIFF without walking the
// pages before it.
//
// libvips' TIFF loader counts every page of the file, then steps to the one asked for, each
// time it opens a page: paging through a TIFF of N pages reads N x N directories. Here the
// chain of page directories is walked once; a page is then opened through a view of the file
// in which that page's directory comes first and has no successor. The loader sees a one-page
// TIFF and decodes it exactly as it would have decoded that page.

#include "platform/imaging/Result.h"

#include <cstdint>
#include <vector>
#include <vips/vips8>

namespace vx::imaging::detail {

class SafeFile;

class TiffPages {
public:
    // Walks the directory chain of a TIFF or BigTIFF. Fails for anything the walk cannot
    // follow to its end (not a TIFF, an offset outside the file, a loop).
    static Result<TiffPages> walk(const SafeFile& file);

    std::size_t count() const { return directories_.size(); }

    // A new libvips source reading `file` as a TIFF whose only page is page `index` (0-based),
    // or nullptr. It reads its own duplicate of the descriptor (closed on exec), so it stays
    // valid after `file` closes, as long as a lazily decoded image needs it.
    VipsSource* pageSource(const SafeFile& file, std::size_t index) const;

private:
    struct Directory {
        std::uint64_t offset; // where the directory starts
        std::uint64_t nextAt; // where its link to the next directory is stored
    };
    bool littleEndian_ = true;
    bool big_ = false; // BigTIFF: 8-byte offsets
    std::vector<Directory> directories_;
};

} // namespace vx::imaging::detail
