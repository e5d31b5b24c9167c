#pragma once

#include "core/filters/FilterChain.h"
#include "core/filters/FilterItem.h"
#include "platform/imaging/Image.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vx::preview {

// Applies entries [from, to) of the chain as ApplyFilterChain applies them, telling `starts` the
// chain position of each enabled entry before it runs (a progress that counts the disabled
// entries too). Returns true when cancelled.
bool applyChainPart(imaging::Image& image, const QList<FilterItem>& chain, int from, int to,
                    const ChainContext& context, const std::function<void(int position)>& starts);

// The picture a chain had reached just before one of its entries, kept between renders of one
// page so that a change further down starts from there instead of from the page. The entry it
// is kept before is the one the last change touched (at first, the last enabled entry): a
// slider on the edited filter then only recomputes that filter and those after it.
//
// A kept picture is used only while the page, everything else the filters read (the Date
// stamp's photo, the marked rectangle) and every entry before it are exactly as they were, so
// it never shows an earlier chain. Entries that read more than their settings (the Date stamp
// reads the clock or the photo's date, the watermark image reads a file that may change) are
// never passed over: the picture is kept before them at the latest.
//
// Not thread-safe: one worker thread owns it.
class ChainCheckpoint {
public:
    // What the chain is applied to, apart from its entries.
    struct Input {
        QString page; // identifies the pixels: file, page, size, time, the copy's scale
        QString sourcePhotoPath;
        std::optional<QRect> regionOfInterest;
        friend bool operator==(const Input&, const Input&) = default;
    };

    // Applies the chain to `image` (the page as loaded, replaced by the result) as
    // ApplyFilterChain does, from the kept picture where it can. Returns true when cancelled
    // (`image` is then a partial result to drop).
    bool apply(imaging::Image& image, const Input& input, const QList<FilterItem>& chain,
               const ChainContext& context, const std::function<void(int position)>& starts = {});

    // How many entries the kept picture has passed (0: none kept).
    int keptEntries() const { return valid_ ? int(applied_.size()) : 0; }
    // How many entries the last apply() took from the kept picture instead of computing them.
    int reusedEntries() const { return reused_; }
    void clear();

private:
    int keepBefore(const Input& input, const QList<FilterItem>& chain) const;

    Input input_;
    QList<FilterItem> applied_; // the entries the kept picture has passed
    imaging::Image kept_;
    bool valid_ = false;
    Input lastInput_;
    QList<FilterItem> lastChain_; // the chain of the last apply(), to find the edited entry
    int reused_ = 0;
};

} // namespace vx::preview
