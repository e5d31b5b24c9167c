#include "ui/filters/FilterEditorDialog.h"

namespace vx::ui {

// Placeholder until the editor's panels exist: every opening is a Cancel.
FilterEditorDialog::FilterEditorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreviewFilter"));
}

FilterEditorDialog::~FilterEditorDialog() = default;

FilterEditorOutcome FilterEditorDialog::editNew(QWidget*, const QString&, const QString&) {
    return {QStringLiteral("Cancel"), {}, false};
}

FilterEditorOutcome FilterEditorDialog::editExisting(QWidget*, const FilterItem&,
                                                     const QString&) {
    return {QStringLiteral("Cancel"), {}, false};
}

} // namespace vx::ui
