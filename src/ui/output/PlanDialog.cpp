/*
 * Shows the planned run of a job as a read-only table with a summary line below it. A worker
 * thread plans a copy of the job, and the finished plan is posted back to showPlan. showPlan fills
 * the rows, sets ready_ and emits planShown. The destructor sets stop_ and joins the worker, so
 * the thread never outlives the dialog's members.
 */
#include "ui/output/PlanDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx::ui {

PlanDialog::PlanDialog(const Job& job, QWidget* owner)
    : QDialog(owner), existing_(existingOutputOf(job)) {
    setObjectName(QStringLiteral("frmCheckNames"));
    setWindowTitle(QStringLiteral("Check names"));

    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("tblPlan"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Page"),
                                       QStringLiteral("Output"), QStringLiteral("Marks")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);

    summary_ = new QLabel(QStringLiteral("Checking names..."), this);
    summary_->setObjectName(QStringLiteral("lblPlanSummary"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    resize(960, 440);

    // The worker plans a copy of the job; its result is handed over on this window's thread.
    // The destructor joins the worker first, and Qt drops the handover posted to a window that
    // is gone.
    worker_ = std::thread([this, job] {
        // The planner receives a function that reads stop_, the flag the destructor sets.
        BatchPlan plan = BatchPlan::of(job, [this] { return stop_.load(); });
        // A stopped plan is dropped without being posted.
        if (stop_)
            return;
        QMetaObject::invokeMethod(
            this, [this, plan = std::move(plan)] { showPlan(plan); }, Qt::QueuedConnection);
    });
}

PlanDialog::~PlanDialog() {
    // stop_ is set before the join so the planner can see it; joining first could wait for a whole
    // plan to finish.
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void PlanDialog::showPlan(const BatchPlan& plan) {
    plan_ = plan;
    const QList<PlannedOutput>& outputs = plan_.outputs();
    table_->setRowCount(static_cast<int>(outputs.size()));
    int marked = 0;
    const QColor markColour(255, 228, 196);
    for (int i = 0; i < outputs.size(); ++i) {
        const PlannedOutput& p = outputs[i];
        const QStringList marks = plan_.marks(i, existing_);
        const QString cells[] = {QDir::toNativeSeparators(p.sourcePath), p.pageText(),
                                 QDir::toNativeSeparators(p.outputPath),
                                 marks.join(QStringLiteral("; "))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]); // long paths and marks in full
            // Every cell of a marked row gets the colour, not only the marks cell.
            if (!marks.isEmpty())
                item->setBackground(markColour);
            table_->setItem(i, c, item);
        }
        if (!marks.isEmpty())
            ++marked;
    }
    table_->resizeColumnsToContents();
    // For example, 12 outputs with 3 marked read "12 output(s), 3 marked."; with no marks the
    // caption says "none marked".
    summary_->setText(
        marked == 0 ? QStringLiteral("%1 output(s), none marked.").arg(outputs.size())
                    : QStringLiteral("%1 output(s), %2 marked.").arg(outputs.size()).arg(marked));
    // ready_ is set before planShown, so a handler of that signal already sees isReady() as true.
    ready_ = true;
    Q_EMIT planShown();
}

} // namespace vx::ui
