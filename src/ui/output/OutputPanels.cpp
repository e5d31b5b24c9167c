/*
 * Creates the Output step, the rename panel and the resize panel and wires them to the document
 * and to each other. A replaced job makes all three show their settings again. A format change in
 * the Output step, a new preview photo and a changed photo list each refresh the rename panel's
 * preview, the last two through different slots.
 */
#include "ui/output/OutputPanels.h"

#include "ui/document/JobDocument.h"
#include "ui/output/OutputStep.h"
#include "ui/output/RenamePanel.h"
#include "ui/output/ResizePanel.h"

namespace vx::ui {

OutputPanels installOutputPanels(JobDocument& document, const FileDialogs& dialogs,
                                 QWidget* filterStep, QWidget* outputStep) {
    OutputPanels p;
    // The Output step is parented to outputStep; the rename and resize panels both go under
    // filterStep.
    p.output = new OutputStep(document, dialogs, outputStep);
    p.rename = new RenamePanel(document, filterStep);
    p.resize = new ResizePanel(document, filterStep);

    RenamePanel* rename = p.rename;
    OutputStep* output = p.output;
    ResizePanel* resize = p.resize;
    // Connected only after all three panels exist, since the format-change link joins two of them.
    QObject::connect(&document, &JobDocument::jobReplaced, output, &OutputStep::showSettings);
    QObject::connect(&document, &JobDocument::jobReplaced, rename, &RenamePanel::showSettings);
    QObject::connect(&document, &JobDocument::jobReplaced, resize, &ResizePanel::showSettings);
    QObject::connect(output, &OutputStep::formatChanged, rename, &RenamePanel::updatePreview);
    QObject::connect(&document, &JobDocument::previewPhotoChanged, rename,
                     &RenamePanel::UpdateRenamePreview);
    // While no photo is chosen in the chain preview, the first photo of the job stands in.
    QObject::connect(&document, &JobDocument::photosChanged, rename, &RenamePanel::updatePreview);
    return p;
}

} // namespace vx::ui
