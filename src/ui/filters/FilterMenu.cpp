#include "ui/filters/FilterMenu.h"

#include "core/filters/FilterCatalogue.h"

#include <QHash>

namespace vx::ui {

namespace {

// The object names of the menu's groups, sub-menus and items, by catalogue name.
const QHash<QString, QString>& groupNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("Annotate"), QStringLiteral("mnuAnnotate")},
        {QStringLiteral("Adjust Color"), QStringLiteral("mnuFilter_Adjust_Color")},
        {QStringLiteral("Transform"), QStringLiteral("mnuFilter_Transform")},
        {QStringLiteral("Effects"), QStringLiteral("mnuFilter_Effects")},
        {QStringLiteral("Border"), QStringLiteral("mnuFilter_Border")},
        {QStringLiteral("Wave"), QStringLiteral("mnuFilter_Wave")},
    };
    return names;
}

QString itemName(FilterKind kind) {
    using K = FilterKind;
    static const QHash<K, const char*> names = {
        {K::Date, "Date"},
        {K::WatermarkText, "WatermarkText"},
        {K::WatermarkImage, "WatermarkImage"},
        {K::Brightness, "Brightness"},
        {K::ColorBalance, "Color_Balance"},
        {K::Contrast, "Contrast"},
        {K::GammaCorrection, "Gamma"},
        {K::HueSaturation, "HueSaturation"},
        {K::Crop, "Crop"},
        {K::Flip, "Flip"},
        {K::Rotate, "Rotate"},
        {K::Aqua, "Aqua"},
        {K::BlackAndWhite, "BlackAndWhite"},
        {K::Blur, "Blur"},
        {K::AddBorder, "AddBorder"},
        {K::RemoveBorder, "RemoveBorder"},
        {K::Despeckle, "Despeckle"},
        {K::Diffuse, "Diffuse"},
        {K::Dilate, "Dilate"},
        {K::EdgeEnhance, "Edge"},
        {K::Emboss, "Emboss"},
        {K::Erode, "Erode"},
        {K::Fire, "Fire"},
        {K::Grayscale, "Grayscale"},
        {K::MirrorRounded, "Mirror"},
        {K::Negative, "Negative"},
        {K::Noise, "Noise"},
        {K::Pixelize, "Pixelize"},
        {K::RedEyeCorrection, "RedEye"},
        {K::Relief, "Relief"},
        {K::ScanLine, "ScanLine"},
        {K::Sepia, "Sepia"},
        {K::Sharpen, "Sharpen"},
        {K::Smooth, "Smooth"},
        {K::Soften, "Soften"},
        {K::Swirl, "Swirl"},
        {K::Twirl, "Twirl"},
        {K::HorizontalWave, "HorizontalWave"},
        {K::VerticalWave, "VerticalWave"},
    };
    return QStringLiteral("mnuFilter_") + QString::fromLatin1(names.value(kind));
}

} // namespace

FilterMenu::FilterMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("mnuFilter"));
    QHash<QString, QMenu*> groupMenus;
    for (const QString& group : filterMenuGroups()) {
        QMenu* menu = addMenu(group);
        menu->setObjectName(groupNames().value(group));
        groupMenus.insert(group, menu);
        groups_ << menu;
    }
    QHash<QString, QMenu*> subMenus;
    for (const FilterInfo& info : filterCatalogue()) {
        QMenu* place = groupMenus.value(info.menuGroup);
        if (!info.subMenu.isEmpty()) {
            QMenu*& sub = subMenus[info.subMenu];
            if (!sub) {
                sub = place->addMenu(info.subMenu);
                sub->setObjectName(groupNames().value(info.subMenu));
            }
            place = sub;
        }
        QAction* item = place->addAction(info.menuCaption());
        item->setObjectName(itemName(info.kind));
        item->setData(info.displayName);
        const QString name = info.displayName;
        connect(item, &QAction::triggered, this, [this, name] { Q_EMIT filterChosen(name); });
    }
}

void FilterMenu::setGroupsEnabled(bool enabled) {
    for (QMenu* group : groups_)
        group->setEnabled(enabled);
}

QAction* FilterMenu::itemFor(const QString& displayName) const {
    const FilterInfo* info = findFilterByName(displayName);
    return info ? findChild<QAction*>(itemName(info->kind)) : nullptr;
}

} // namespace vx::ui
