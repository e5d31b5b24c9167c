#include "ui/output/CounterDialog.h"

#include "core/batch/SettingsChanges.h"
#include "ui/output/NumberBox.h"
#include "ui/output/QuietSet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace vx::ui {

namespace {
using S = JobSettings;
struct DigitChoice {
    const char* name;
    const char* caption;
    bool S::*member;
};
const DigitChoice choices[] = {
    {"rb1Digit", "1 digit (eg. 1, 15)", &S::rb1Digit},
    {"rb2Digit", "2 digits (eg. 01, 15)", &S::rb2Digit},
    {"rb3Digit", "3 digits (eg. 001, 015)", &S::rb3Digit},
    {"rbSpecify", "Specify", &S::rbSpecify},
};
} // namespace

CounterDialog::CounterDialog(Job& job, QWidget* owner)
    : OptionDialog(job, "frmCounter", QStringLiteral("Counter"), owner) {
    auto* grid = new QGridLayout(settingsBox());
    auto* lblCounterFormat = new QLabel(QStringLiteral("Counter Format: "), settingsBox());
    lblCounterFormat->setObjectName(QStringLiteral("lblCounterFormat"));
    grid->addWidget(lblCounterFormat, 0, 0, 1, 2);
    int row = 1;
    for (const DigitChoice& c : choices) {
        auto* rb = new QRadioButton(QString::fromLatin1(c.caption), settingsBox());
        rb->setObjectName(QString::fromLatin1(c.name));
        grid->addWidget(rb, row++, 0);
        digits_ << rb;
        connect(rb, &QRadioButton::clicked, this, [this, member = c.member] {
            edit_([&](S& s) { return setRadioButton(s, member, true); });
        });
    }
    txtSpecify_ = new NumberBox(QStringLiteral("txtSpecify"), QStringLiteral("cmdDigitUp"),
                                QStringLiteral("cmdDigitDown"), 2, settingsBox());
    grid->addWidget(txtSpecify_, row - 1, 1, Qt::AlignLeft);
    auto* lblStartValue = new QLabel(QStringLiteral("Counter start value: "), settingsBox());
    lblStartValue->setObjectName(QStringLiteral("lblStartValue"));
    txtCounterStart_ =
        new NumberBox(QStringLiteral("txtCounterStart"), QStringLiteral("cmdCounterStartUp"),
                      QStringLiteral("cmdCounterStartDown"), 6, settingsBox());
    grid->addWidget(lblStartValue, row, 0);
    grid->addWidget(txtCounterStart_, row, 1, Qt::AlignLeft);

    connect(txtSpecify_, &NumberBox::edited, this,
            [this](const QString& text) { edit_([&](S& s) { return setTxtSpecify(s, text); }); });
    connect(txtSpecify_, &NumberBox::stepped, this,
            [this](int delta) { edit_([&](S& s) { return stepTxtSpecify(s, delta); }); });
    connect(txtCounterStart_, &NumberBox::edited, this, [this](const QString& text) {
        edit_([&](S& s) { return setTxtCounterStart(s, text); });
    });
    connect(txtCounterStart_, &NumberBox::stepped, this,
            [this](int delta) { edit_([&](S& s) { return stepTxtCounterStart(s, delta); }); });
    restoresWhenEmptied(txtSpecify_, strSpecifyValue_, &S::txtSpecify, setTxtSpecify);
    restoresWhenEmptied(txtCounterStart_, strCounterStartValue_, &S::txtCounterStart,
                        setTxtCounterStart);
    showSettings();
}

void CounterDialog::restoresWhenEmptied(NumberBox* box, QString& remembered, QString S::*member,
                                        bool (*set)(S&, const QString&)) {
    remembered = edit_.settings().*member;
    connect(box, &NumberBox::focusEntered, this,
            [this, &remembered, member] { remembered = edit_.settings().*member; });
    connect(box, &NumberBox::focusLeft, this, [this, &remembered, member, set] {
        edit_([&](S& s) {
            if ((s.*member).isEmpty())
                set(s, remembered);
            return false;
        });
    });
}

void CounterDialog::showSettings() {
    const JobSettings& s = edit_.settings();
    for (int i = 0; i < digits_.size(); ++i)
        quiet::set(digits_[i], s.*(choices[i].member));
    txtSpecify_->showText(s.txtSpecify);
    txtSpecify_->setEnabled(s.rbSpecify);
    txtCounterStart_->showText(s.txtCounterStart);
}

// Options changed before Cancel stay in effect.
bool CounterDialog::cancelOptions(JobSettings&) {
    return false;
}

} // namespace vx::ui
