#include "ui/output/PlanDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx::ui {

PlanDialog::PlanDialog(const Job& job, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCheckNames"));
    setWindowTitle(QStringLiteral("Check names"));
    {
        // Reads every source's header: a moment for a long list.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        plan_ = BatchPlan::of(job);
        QApplication::restoreOverrideCursor();
    }
    const ExistingOutput existing = existingOutputOf(job);

    table_ = new QTableWidget(static_cast<int>(plan_.outputs().size()), 4, this);
    table_->setObjectName(QStringLiteral("tblPlan"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Page"),
                                       QStringLiteral("Output"), QStringLiteral("Marks")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    int marked = 0;
    const QColor markColour(255, 228, 196);
    for (int i = 0; i < plan_.outputs().size(); ++i) {
        const PlannedOutput& p = plan_.outputs()[i];
        const QStringList marks = plan_.marks(i, existing);
        const QString cells[] = {QDir::toNativeSeparators(p.sourcePath), p.pageText(),
                                 QDir::toNativeSeparators(p.outputPath),
                                 marks.join(QStringLiteral("; "))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]); // long paths and marks in full
            if (!marks.isEmpty())
                item->setBackground(markColour);
            table_->setItem(i, c, item);
        }
        if (!marks.isEmpty())
            ++marked;
    }
    table_->resizeColumnsToContents();

    summary_ = new QLabel(
        marked == 0
            ? QStringLiteral("%1 output(s), none marked.").arg(plan_.outputs().size())
            : QStringLiteral("%1 output(s), %2 marked.").arg(plan_.outputs().size()).arg(marked),
        this);
    summary_->setObjectName(QStringLiteral("lblPlanSummary"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    resize(960, 440);
}

} // namespace vx::ui
