#pragma once

#include "ui/output/JobEdit.h"

#include <QGroupBox>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace vx::ui {

class JobDocument;
class CounterDialog;
class DateDialog;
class OptionDialog;
class TimeDialog;

// gbRename: the rename mode, the name template with its token menu, the case option and the
// preview of the output name.
class RenamePanel : public QGroupBox {
    Q_OBJECT
public:
    // The preview names the document's preview photo (while none is chosen, the first photo of
    // the job stands in).
    RenamePanel(JobDocument& document, QWidget* parent);
    ~RenamePanel() override;

    void showSettings();
    // Shows the output name the settings give the photo (tokens as written).
    void UpdateRenamePreview(const QString& photo);
    // The preview for the chain preview's photo (or the job's first photo).
    void updatePreview();

    QMenu* tokenMenu() const { return mnuRename_; }
    // Prepares the token menu as cmdRenameAdd does before showing it.
    void prepareTokenMenu();

    // The option windows, created on first use and kept for the program run.
    CounterDialog* counterDialog();
    DateDialog* dateDialog();
    TimeDialog* timeDialog();

private:
    // The controls in their grid; the token menu's entries; the controls bound to the settings.
    void createControls();
    void createTokenMenu();
    void connectControls();

    void appendToken(const QString& token);
    // Shows an option window modally; true when it ended with OK.
    bool askOptions(OptionDialog* dialog);
    OptionDialog* counterOptions();
    OptionDialog* dateOptions();
    OptionDialog* timeOptions();

    JobDocument& document_;
    JobEdit edit_;
    QComboBox* cboRename_;
    QLineEdit* txtCustomName_;
    QToolButton* cmdRenameAdd_;
    QCheckBox* chkCases_;
    QComboBox* cboCases_;
    QLabel* lblPreviewRename_;
    QMenu* mnuRename_;
    QList<QAction*> tokens_;
    CounterDialog* frmCounter_ = nullptr;
    DateDialog* frmDate_ = nullptr;
    TimeDialog* frmTime_ = nullptr;
};

} // namespace vx::ui
