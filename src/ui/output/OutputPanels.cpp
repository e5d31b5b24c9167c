#include "ui/output/OutputPanels.h"

#include "ui/main/MainWindow.h"
#include "ui/main/PhotoListModel.h"
#include "ui/output/OutputStep.h"
#include "ui/output/RenamePanel.h"
#include "ui/output/ResizePanel.h"

namespace vx::ui {

OutputPanels installOutputPanels(MainWindow& window) {
    OutputPanels p;
    MainWindow* w = &window;
    p.output = new OutputStep(window.job(), window.setup().dialogs, window.outputStepPlace());
    p.rename = new RenamePanel(
        window.job(), [w] { return w->previewPhoto(); }, window.filterStepPlace());
    p.resize = new ResizePanel(window.job(), window.filterStepPlace());
    window.setOutputStepPanel(p.output);
    window.placeInFilterStep(p.rename, MainWindow::FilterStepPlace::Rename);
    window.placeInFilterStep(p.resize, MainWindow::FilterStepPlace::Resize);

    RenamePanel* rename = p.rename;
    OutputStep* output = p.output;
    ResizePanel* resize = p.resize;
    QObject::connect(w, &MainWindow::jobReplaced, output, &OutputStep::showSettings);
    QObject::connect(w, &MainWindow::jobReplaced, rename, &RenamePanel::showSettings);
    QObject::connect(w, &MainWindow::jobReplaced, resize, &ResizePanel::showSettings);
    QObject::connect(output, &OutputStep::formatChanged, rename, &RenamePanel::updatePreview);
    QObject::connect(w, &MainWindow::previewPhotoChanged, rename,
                     &RenamePanel::UpdateRenamePreview);
    // While no photo is chosen in the chain preview, the first photo of the job stands in.
    PhotoListModel* photos = &window.photoModel();
    const auto refresh = [rename] { rename->updatePreview(); };
    QObject::connect(photos, &PhotoListModel::rowsInserted, rename, refresh);
    QObject::connect(photos, &PhotoListModel::rowsRemoved, rename, refresh);
    QObject::connect(photos, &PhotoListModel::modelReset, rename, refresh);
    return p;
}

} // namespace vx::ui
