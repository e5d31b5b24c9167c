/*
 * Builds the pop-up filter menu from the catalogue and finds its items again by display name. The
 * constructor first creates one sub-menu per catalogue group in filterMenuGroups() order, then
 * walks the catalogue and adds each filter under its group, or under a named sub-menu inside that
 * group. Each item carries its display name as data and emits filterChosen with it when triggered.
 * itemFor depends on every item having the object name that itemName gives.
 */
#include "ui/filters/FilterMenu.h"

#include "core/filters/FilterCatalogue.h"

#include <QHash>

namespace vx::ui {

namespace {

// The object names of the menu's groups, sub-menus and items, by catalogue name.
const QHash<QString, QString>& groupNames() {
    // Keyed by the catalogue's group and sub-menu names; a name missing here gets an empty object
    // name.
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

// An item's object name is its display name without blanks or slashes; a few keep shorter
// names.
QString itemName(const FilterInfo& info) {
    using K = FilterKind;
    static const QHash<K, QString> shortNames = {
        {K::ColorBalance, QStringLiteral("Color_Balance")},
        {K::GammaCorrection, QStringLiteral("Gamma")},
        {K::EdgeEnhance, QStringLiteral("Edge")},
        {K::MirrorRounded, QStringLiteral("Mirror")},
        {K::RedEyeCorrection, QStringLiteral("RedEye")},
    };
    // Kinds listed here keep their fixed short name; every other kind takes the branch below.
    QString name = shortNames.value(info.kind);
    if (name.isEmpty()) {
        // Every character that is not a letter or digit is dropped, not only blanks and slashes:
        // "Sepia & Tone" gives "SepiaTone", so the item is "mnuFilter_SepiaTone".
        for (const QChar c : info.displayName)
            if (c.isLetterOrNumber())
                name += c;
    }
    return QStringLiteral("mnuFilter_") + name;
}

} // namespace

FilterMenu::FilterMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("mnuFilter"));
    QHash<QString, QMenu*> groupMenus;
    // Only these top-level menus go into groups_, so setGroupsEnabled switches whole groups and
    // everything under them.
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
            // The reference inserts a null slot on first sight of a sub-menu name. The sub-menu is
            // then created under the group of the first entry that names it, and later entries
            // reuse it.
            QMenu*& sub = subMenus[info.subMenu];
            if (!sub) {
                sub = place->addMenu(info.subMenu);
                sub->setObjectName(groupNames().value(info.subMenu));
            }
            place = sub;
        }
        QAction* item = place->addAction(info.menuCaption());
        item->setObjectName(itemName(info));
        item->setData(info.displayName);
        const QString name = info.displayName;
        // The name is captured by value, so the signal still carries the display name after info
        // has gone out of scope.
        connect(item, &QAction::triggered, this, [this, name] { Q_EMIT filterChosen(name); });
    }
}

void FilterMenu::setGroupsEnabled(bool enabled) {
    for (QMenu* group : groups_)
        group->setEnabled(enabled);
}

QAction* FilterMenu::itemFor(const QString& displayName) const {
    const FilterInfo* info = findFilterByName(displayName);
    // findChild searches every level, so items inside sub-menus are found too. An unknown display
    // name gives null.
    return info ? findChild<QAction*>(itemName(*info)) : nullptr;
}

} // namespace vx::ui
