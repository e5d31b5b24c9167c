#pragma once

#include "core/filters/FilterItem.h"
#include "platform/imaging/Image.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// What differs between the batch, the chain preview and the editor preview when they apply
// filters: where status goes, how cancel is asked, which photo the Date stamp reads, which
// part of the image the effects touch, and which clock the current-date stamps read.
// Every member may be left empty.
struct ChainContext {
    // Receives "Status: Applying Filter - " + display name before each enabled entry.
    std::function<void(const QString& status)> status;
    // Asked after every entry, enabled or not, and inside the effects as they run (passes, and
    // parts of the picture; see imaging::StopScope): true stops the chain there.
    std::function<bool()> isCancelled;
    // After every pass of a pass-count filter (pass counts from 1); the editor's progress bar.
    std::function<void(int pass, int passes)> passProgress;
    // The photo whose last-modified time the Date stamp's photo sources read.
    QString sourcePhotoPath;
    // Limits the effects to this rectangle (the previews' marked rectangle). Filters that change
    // the image's size (Rotate, Crop, Add Border, Remove Border) and the stamps and watermark
    // image always work on the whole image. The batch leaves it empty.
    std::optional<QRect> regionOfInterest;
    // The clock of the current-date sources; the system clock when empty.
    std::function<QDateTime()> now;
    // Told when an entry ran without doing all it was asked (its watermark image is missing, its
    // font is not installed): the photo is still written, with this warning.
    std::function<void(const QString& warning)> warning;
};

// Applies the enabled entries of the chain to the image in chain order, each by its catalogue
// rule. Returns true when the cancel test cut the chain short (inside an entry, or with enabled
// entries still to come): the image then holds part of the chain, a result to drop. A name
// that matches no catalogue key, and an entry whose number field holds no number, change
// nothing.
bool ApplyFilterChain(imaging::Image& image, const QList<FilterItem>& chain,
                      const ChainContext& context = {});

// Applies one entry by its rule, whether or not it is enabled (the editor preview); no status
// text. Returns true when the cancel test stopped it inside (the image is then a partial
// result).
bool ApplyFilter(imaging::Image& image, const FilterItem& item, const ChainContext& context = {});

} // namespace vx
