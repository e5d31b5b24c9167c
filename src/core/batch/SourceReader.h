#pragma once

#include "platform/imaging/Image.h"
#include "platform/imaging/Loader.h"
#include "platform/imaging/Result.h"

#include <QString>
#include <functional>

namespace vx {

// The page probe: for a path ending in ".TIF", ".TIFF", ".GIF" or ".PDF" (any letter case) the
// number of pages or frames when it is 2 or more; 0 for every other photo (a one-page TIFF,
// GIF or PDF, a file that cannot be probed, any other format), which is processed as a
// single page.
int probePageCount(const QString& path);

// Whether the path names a multi-page kind of source (by its ending, as the probe sees it).
bool isMultiPageKind(const QString& path);

// Reads one page (1-based; 1 for single-page photos) of a source photo. A read that fails is
// tried once more before it counts as failed. `sequential` decodes on demand in the one pass
// that follows (load, resize, write); otherwise the whole page is decoded here.
//
// The pages of a multi-page kind of source (and the probe of one) go through one opened
// document that the calling thread keeps from call to call, until its last page has been read
// or another photo is asked for; it is opened again when the file on disk has changed. So
// reading pages 1..n costs n page reads, not n openings of the whole document.
//
// `resizedTo`, when given, tells the size the page will be resized to next, so that a JPEG can
// be decoded reduced (see imaging::LoadOptions::resizedTo).
imaging::Result<imaging::Image>
LoadSourcePhoto(const QString& path, int page, bool sequential,
                const std::function<imaging::ReducedSize(int, int)>& resizedTo = {});

// Closes the document the calling thread keeps open between pages (nothing when there is
// none). A run calls it when it ends, so that no source stays open after it: a run that stops
// before a document's last page (cancelled, or its last pages skipped) would otherwise keep it.
void closeSourceDocument();

} // namespace vx
