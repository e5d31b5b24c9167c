/*
 * Fills a FileDialogs with lambdas that open Qt's file dialogs. Callers keep the struct and call
 * its members, which lets tests replace any of them. The open and folder choosers use
 * QFileDialog's static helpers, with the filter entries joined by ";;", Qt's separator between
 * entries. The save chooser builds a dialog object instead, so that it can turn off overwrite
 * confirmation and the default suffix.
 */
#include "ui/widgets/FileDialogs.h"

#include <QFileDialog>

namespace vx::ui {

FileDialogs FileDialogs::standard() {
    FileDialogs d;
    d.openPhotos = [](QWidget* owner, const QString& title, const QStringList& filters) {
        return QFileDialog::getOpenFileNames(owner, title, QString(),
                                             filters.join(QStringLiteral(";;")), nullptr);
    };
    d.chooseFolder = [](QWidget* owner, const QString& title) {
        // ShowDirsOnly keeps files out of the list, so only folders can be picked.
        return QFileDialog::getExistingDirectory(owner, title, QString(),
                                                 QFileDialog::ShowDirsOnly);
    };
    d.openProject = [](QWidget* owner, const QStringList& filters) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                            filters.join(QStringLiteral(";;")));
    };
    // Neither asks before replacing a file nor adds an extension: the name is used as typed.
    d.saveProject = [](QWidget* owner, const QStringList& filters) {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setDefaultSuffix(QString());
        // Cancelling, or accepting with nothing selected, gives an empty string, the same empty
        // result the other choosers return.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    return d;
}

} // namespace vx::ui
