#pragma once

#include <QMenu>

namespace vx::ui {

// The pop-up filter menu mnuFilter: the catalogue's four groups in menu order, each a sub-menu,
// with the "Border" and "Wave" sub-menus inside "Effects". Built from the catalogue table, so
// every filter the batch knows can be chosen. Choosing an item announces its display name.
class FilterMenu : public QMenu {
    Q_OBJECT
public:
    explicit FilterMenu(QWidget* parent = nullptr);

    // The four group sub-menus (mnuAnnotate, mnuFilter_Adjust_Color, mnuFilter_Transform,
    // mnuFilter_Effects), enabled or disabled together.
    void setGroupsEnabled(bool enabled);
    QList<QMenu*> groups() const { return groups_; }
    // The item of a display name, or null.
    QAction* itemFor(const QString& displayName) const;

Q_SIGNALS:
    void filterChosen(const QString& displayName);

private:
    QList<QMenu*> groups_;
};

} // namespace vx::ui
