#include "core/filters/ChainWarnings.h"

#include "core/filters/FilterCatalogue.h"
#include "core/filters/Stamps.h"
#include "core/filters/Watermark.h"

namespace vx {

QStringList chainWarnings(const QList<FilterItem>& chain) {
    QStringList warnings;
    for (const FilterItem& item : chain) {
        const FilterInfo* info = item.enabled ? filterInfoOf(item) : nullptr;
        if (!info)
            continue;
        QString warning;
        switch (info->kind) {
        case FilterKind::WatermarkImage:
            warning = watermarkImageWarning(item.value);
            break;
        case FilterKind::WatermarkText:
            warning = textStampFontWarning(item.value);
            break;
        case FilterKind::Date:
            warning = dateStampFontWarning(item.value);
            break;
        default:
            break;
        }
        if (!warning.isEmpty() && !warnings.contains(warning))
            warnings.append(warning);
    }
    return warnings;
}

} // namespace vx
