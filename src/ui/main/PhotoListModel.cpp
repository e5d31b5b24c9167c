/*
 * Presents the photos of a Job as a four-column table of name, format, status text and path cell,
 * with the full path as the tool tip of the path column. The Job is held by reference, so it must
 * outlive the model. Every change to the photo list goes through this model, so attached views
 * receive the matching insert, remove, reset or dataChanged notices. MainWindow swaps the whole
 * job inside changeWholeJob.
 */
#include "ui/main/PhotoListModel.h"

#include <algorithm>

namespace vx::ui {

PhotoListModel::PhotoListModel(Job& job, QObject* parent)
    : QAbstractTableModel(parent), job_(job) {}

int PhotoListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(job_.photos.size());
}

int PhotoListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const {
    // An invalid index covers negative rows; the size check covers rows that a view asks for after
    // the list has shrunk.
    if (!index.isValid() || index.row() >= job_.photos.size())
        return {};
    const PhotoItem& item = job_.photos.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case NameColumn:
            return QStringLiteral("  ") + item.name();
        case FormatColumn:
            return QStringLiteral(" ") + item.format();
        case StatusColumn:
            return QStringLiteral(" ") + item.statusText();
        case PathColumn:
            return item.pathCell();
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == PathColumn)
        return item.Path;
    return {};
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case FormatColumn:
        return QStringLiteral("Format");
    case StatusColumn:
        return QStringLiteral("Status");
    case PathColumn:
        return QStringLiteral("Path");
    default:
        return {};
    }
}

// The new row is announced as a one-row insert at the old size, so with 3 photos it is row 3.
void PhotoListModel::addRecord(const PhotoItem& item) {
    const int row = int(job_.photos.size());
    beginInsertRows({}, row, row);
    job_.photos.append(item);
    endInsertRows();
}

// The rows are taken by value so they can be sorted. Duplicates and out-of-range rows are ignored:
// {3, 1, 3} becomes {1, 3}, and row 3 goes before row 1, each removal with its own begin/end pair.
void PhotoListModel::removeRowsAt(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, so that the positions still to remove stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= job_.photos.size())
            continue;
        beginRemoveRows({}, row, row);
        job_.photos.removeAt(row);
        endRemoveRows();
    }
}

void PhotoListModel::removeAll() {
    beginResetModel();
    job_.photos.clear();
    endResetModel();
}

// Only the status cell is announced as changed; a row outside the list is ignored.
void PhotoListModel::setStatus(int row, PageOutcome outcome) {
    if (row < 0 || row >= job_.photos.size())
        return;
    job_.photos[row].status = outcome;
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

// Runs change once, between the begin and end of a reset. Views drop all rows before the job
// changes and read everything again afterwards, whatever change did to the photos.
void PhotoListModel::changeWholeJob(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

} // namespace vx::ui
