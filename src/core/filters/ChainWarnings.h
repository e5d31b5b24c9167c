#pragma once

#include "core/filters/FilterItem.h"

#include <QList>
#include <QStringList>

namespace vx {

// The warnings a filter chain will give on every photo, known before it runs, each once in
// chain order: an enabled watermark image whose file is missing, an enabled text or date stamp
// whose font is not installed. The texts are those the batch gives when it meets them.
QStringList chainWarnings(const QList<FilterItem>& chain);

} // namespace vx
