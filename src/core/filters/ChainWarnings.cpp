/*
 * Collects each enabled filter's pre-run warning by asking the watermark or stamp check that
 * matches the settings type the filter yields.
 */
#include "core/filters/ChainWarnings.h"

#include "core/filters/FilterPlan.h"

namespace vx {

QStringList chainWarnings(const QList<FilterItem>& chain) {
    QStringList warnings;
    for (const FilterItem& item : chain) {
        if (!item.enabled)
            continue;
        const FilterSettings settings = filterSettings(item);
        QString warning;
        if (const auto* overlay = std::get_if<WatermarkImageSettings>(&settings))
            warning = watermarkImageWarning(*overlay);
        else if (const auto* text = std::get_if<TextStampSettings>(&settings))
            warning = stampFontWarning(text->style);
        else if (const auto* date = std::get_if<DateStampSettings>(&settings))
            warning = stampFontWarning(date->style);
        // An empty text means there is no warning; a text already met is skipped, so its first
        // occurrence keeps its place.
        if (!warning.isEmpty() && !warnings.contains(warning))
            warnings.append(warning);
    }
    return warnings;
}

} // namespace vx
