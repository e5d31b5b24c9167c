#pragma once

#include "core/batch/JobSettings.h"
#include "platform/imaging/Image.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// How loading and writing one page went.
struct PageEncoded {
    bool readFailed = false; // the page could not be read: reason says why
    QString reason;          // empty when the page was read and written

    bool ok() const { return reason.isEmpty(); }
};

// The warnings of one page's filters (a missing watermark image, a font not installed), each
// once. The page is still written; the warnings are the reason its line and record give.
struct PageWarnings {
    QStringList texts;
    void add(const QString& text) {
        if (!texts.contains(text))
            texts.append(text);
    }
    QString reason() const { return texts.join(QStringLiteral("; ")); }
};

// How a page is read.
struct PageRead {
    // Decoded on demand in the one pass that writes it (then in full when the job's resize
    // cannot stream).
    bool sequential = false;
    // Nothing measures its pixels before the job's resize (no filter): a JPEG is decoded at
    // the smallest of its reduced scales that still covers the resize's size. The page keeps
    // its size in the file as sourceWidth()/sourceHeight(), which the writer's resize reads.
    bool reduced = false;
};

// The one way a run reads a page and writes it, for pages written in the run's order and for
// photos encoded ahead alike. The page is loaded as `how` says, `prepare` runs once on it
// (filters, status) and `write` writes it, returning why it could not ("" when written). A page
// decoded on demand shows a damaged file only while it is written, so when that write fails
// the page is read in full once and written again: a bad photo then fails as unreadable, a
// write that fails again keeps the writer's reason.
PageEncoded encodePage(const JobSettings& s, const QString& path, int page, PageRead how,
                       const std::function<void(imaging::Image&)>& prepare,
                       const std::function<QString(const imaging::Image&)>& write);

} // namespace vx
