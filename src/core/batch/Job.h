#pragma once

#include "core/batch/JobSettings.h"
#include "core/batch/PhotoItem.h"
#include "core/filters/FilterItem.h"

#include <QList>
#include <QString>

namespace vx {

// The one job of a program run: the photo rows in display order, the filter chain, the
// settings, and the project it belongs to. The windows edit it; the batch runs on a copy.
struct Job {
    static inline const QString untitledProject = QStringLiteral("Untitled.vlmx");

    QList<PhotoItem> photos;   // rows addressed by position
    QList<FilterItem> filters; // in chain order
    JobSettings settings;

    QString ProjectPath = untitledProject;
    bool ProjectModified = false;

    bool isNamedProject() const { return ProjectPath != untitledProject; }
    int countEnabledFilters() const;
};

} // namespace vx
