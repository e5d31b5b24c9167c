/*
 * Builds the modal overwrite question with five answer buttons. Each button stores its answer
 * through answerWith and accepts the dialog. closeEvent refuses to close the dialog until one of
 * the buttons has answered. The caller reads answer() after exec; Abort is the answer when no
 * button was pressed.
 */
#include "ui/batch/OverwriteDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::ui {

// CustomizeWindowHint with only a title hint gives the window a title bar without a close button.
OverwriteDialog::OverwriteDialog(const QString& message, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmOverwrite"));
    setWindowTitle(QStringLiteral("Overwrite existing file?"));
    setModal(true);

    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    QString shown = message;
    // The label shows only LF line breaks; each CRLF pair becomes one LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblMsg_->setText(shown);
    lblMsg_->setWordWrap(true);
    lblMsg_->setMinimumWidth(460);
    lblMsg_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    struct Choice {
        const char* name;
        const char* caption;
        const char* tip;
        OverwriteAnswer answer;
    };
    // The table's order sets the order of the buttons from left to right.
    static const Choice choices[] = {
        {"cmdYes", "&Yes", "Yes", OverwriteAnswer::Yes},
        {"cmdYesAll", "&Yes to All", "Yes to All", OverwriteAnswer::YesAll},
        {"cmdSkip", "&Skip", "Skip File", OverwriteAnswer::Skip},
        {"cmdSkipAll", "&Skip All", "Skip All", OverwriteAnswer::SkipAll},
        {"cmdAbort", "&Abort", "Abort", OverwriteAnswer::Abort},
    };
    auto* row = new QHBoxLayout;
    for (const Choice& c : choices) {
        auto* b = new QPushButton(QString::fromLatin1(c.caption), this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setToolTip(QString::fromLatin1(c.tip));
        // No button becomes the dialog's default, so Enter does not choose an answer.
        b->setAutoDefault(false);
        const OverwriteAnswer answer = c.answer;
        connect(b, &QPushButton::clicked, this, [this, answer] { answerWith(answer); });
        row->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(lblMsg_);
    layout->addLayout(row);
    // The fixed size is taken from the finished layout, so the wrapped message sets the height.
    setFixedSize(sizeHint());
}

void OverwriteDialog::answerWith(OverwriteAnswer answer) {
    // The answer is stored before accept(), so it is already set when exec() returns to the
    // caller.
    answer_ = answer;
    answered_ = true;
    accept();
}

// Close requests from the window system, such as Alt+F4, are refused until a button has answered.
void OverwriteDialog::closeEvent(QCloseEvent* event) {
    if (answered_)
        event->accept();
    else
        event->ignore();
}

} // namespace vx::ui
