#pragma once

#include "core/batch/BatchPlan.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace vx::ui {

// "Check names": the plan of the job's run in a table (source, page, output, marks), before
// anything is written. Marked rows stand out; the caption below counts them.
class PlanDialog : public QDialog {
    Q_OBJECT
public:
    PlanDialog(const Job& job, QWidget* owner);

    const BatchPlan& plan() const { return plan_; }

private:
    BatchPlan plan_;
    QTableWidget* table_;
    QLabel* summary_;
};

} // namespace vx::ui
