/*
 * Builds the editor panel for a filter from its descriptor, and holds what every panel shares.
 * createFilterPanel maps the descriptor's PanelKind onto one concrete panel class, and the base
 * constructor names the group box after the descriptor's editorPanel.
 */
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

// info_ is kept as a reference, so the descriptor must outlive the panel. The object name is the
// panel name from the descriptor, such as gbFlip.
FilterPanel::FilterPanel(const FilterInfo& info, QWidget* parent) : QGroupBox(parent), info_(info) {
    setObjectName(info.editorPanel);
}

// Does nothing here. Only panels that need the photo's size override it.
void FilterPanel::photoLoaded(bool, int, int) {}

FilterPanel* createFilterPanel(const FilterInfo& info, QWidget* parent) {
    switch (info.panel) {
    case PanelKind::Sliders:
        return new SliderPanel(info, parent);
    case PanelKind::Rotate:
        return new RotatePanel(info, parent);
    case PanelKind::Flip:
        return new FlipPanel(info, parent);
    case PanelKind::BlackAndWhite:
        return new BlackAndWhitePanel(info, parent);
    case PanelKind::Border:
        return new BorderPanel(info, parent);
    case PanelKind::Crop:
        return new CropPanel(info, parent);
    case PanelKind::NoSettings:
        return new NoSettingsPanel(info, parent);
    case PanelKind::TextStamp:
        return new TextStampPanel(info, parent);
    case PanelKind::DateStamp:
        return new DateStampPanel(info, parent);
    case PanelKind::WatermarkImage:
        return new WatermarkImagePanel(info, parent);
    }
    // Reached only for a kind that no case handles. That kind gets the empty panel rather than a
    // null pointer.
    return new NoSettingsPanel(info, parent);
}

} // namespace vx::ui
