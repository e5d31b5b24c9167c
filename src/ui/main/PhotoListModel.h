#pragma once

#include "core/batch/Job.h"

#include <QAbstractTableModel>
#include <functional>

namespace vx::ui {

// The photo list's rows as the list view shows them: a view onto job.photos, never a copy.
// Cells are shown with their leading blanks (two before the name, one before the others).
// Every change of the rows goes through this model so that the views follow.
class PhotoListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, FormatColumn, StatusColumn, PathColumn, ColumnCount };

    explicit PhotoListModel(Job& job, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends one row. Checks nothing.
    void addRecord(const PhotoItem& item);
    // Removes the given rows (any order, duplicates ignored).
    void removeRowsAt(QList<int> rows);
    void removeAll();
    // Records how a run ended for a row and shows it in its Status cell; ignored for a row that
    // is gone.
    void setStatus(int row, PageOutcome outcome);
    // Runs a change that may replace the job's rows as a whole (loading a project, New).
    void changeWholeJob(const std::function<void()>& change);

    const Job& job() const { return job_; }

private:
    Job& job_;
};

} // namespace vx::ui
