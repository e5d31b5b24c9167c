#pragma once

#include <QStringList>
#include <QTreeView>

namespace vx::ui {

// The photo list lvPhoto: a report list of several selectable rows that takes local files
// dropped from the desktop and reports a right-button release for its pop-up menu.
class PhotoListView : public QTreeView {
    Q_OBJECT
public:
    explicit PhotoListView(QWidget* parent = nullptr);

    // Rows that are selected, in ascending order.
    QList<int> selectedRowNumbers() const;

Q_SIGNALS:
    // Local files (and folders, which the receiver skips) dropped onto the list, in order.
    // Data without local files gives an empty list.
    void filesDropped(const QStringList& paths);
    void rightButtonReleased(const QPoint& globalPos);
    void currentRowChanged(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace vx::ui
