#pragma once

#include "core/batch/BatchPlan.h"

#include <QDialog>
#include <atomic>
#include <thread>

class QLabel;
class QTableWidget;

namespace vx::ui {

// "Check names": the plan of the job's run in a table (source, page, output, marks), before
// anything is written. Marked rows stand out; the caption below counts them. The plan reads
// every source's header, so it is computed on a thread of its own while the window shows
// "Checking names..."; closing the window stops it.
class PlanDialog : public QDialog {
    Q_OBJECT
public:
    PlanDialog(const Job& job, QWidget* owner);
    ~PlanDialog() override;

    bool isReady() const { return ready_; }
    const BatchPlan& plan() const { return plan_; }

Q_SIGNALS:
    void planShown();

private:
    void showPlan(const BatchPlan& plan);

    ExistingOutput existing_;
    BatchPlan plan_;
    bool ready_ = false;
    QTableWidget* table_;
    QLabel* summary_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

} // namespace vx::ui
