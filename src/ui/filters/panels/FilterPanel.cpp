#include "ui/filters/panels/FilterPanel.h"

#include "core/filters/FilterCatalogue.h"
#include "ui/filters/panels/BlackAndWhitePanel.h"
#include "ui/filters/panels/BorderPanel.h"
#include "ui/filters/panels/CropPanel.h"
#include "ui/filters/panels/DateStampPanel.h"
#include "ui/filters/panels/FlipPanel.h"
#include "ui/filters/panels/NoSettingsPanel.h"
#include "ui/filters/panels/RotatePanel.h"
#include "ui/filters/panels/SliderPanel.h"
#include "ui/filters/panels/TextStampPanel.h"
#include "ui/filters/panels/WatermarkImagePanel.h"

namespace vx::ui {

FilterPanel::FilterPanel(const FilterInfo& info, QWidget* parent) : QGroupBox(parent), info_(info) {
    setObjectName(info.editorPanel);
}

void FilterPanel::setPhotoSize(int, int) {}

FilterPanel* createFilterPanel(const FilterInfo& info, QWidget* parent) {
    const QString& name = info.editorPanel;
    if (name == QLatin1String("gbRotate"))
        return new RotatePanel(info, parent);
    if (name == QLatin1String("gbFlip"))
        return new FlipPanel(info, parent);
    if (name == QLatin1String("gbBlackAndWhite"))
        return new BlackAndWhitePanel(info, parent);
    if (name == QLatin1String("gbBorder"))
        return new BorderPanel(info, parent);
    if (name == QLatin1String("gbCrop"))
        return new CropPanel(info, parent);
    if (name == QLatin1String("gbNoSettings"))
        return new NoSettingsPanel(info, parent);
    if (name == QLatin1String("gbComment"))
        return new TextStampPanel(info, parent);
    if (name == QLatin1String("gbDate"))
        return new DateStampPanel(info, parent);
    if (name == QLatin1String("gbWatermarkImage"))
        return new WatermarkImagePanel(info, parent);
    // gbGeneral, gb100, gbSoften, gbSwirlTwirl, gbWave, gbColorBalance, gbHueSaturation
    return new SliderPanel(info, parent);
}

} // namespace vx::ui
