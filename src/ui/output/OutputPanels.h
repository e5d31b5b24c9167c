#pragma once

#include "ui/widgets/FileDialogs.h"

class QWidget;

namespace vx::ui {

class JobDocument;
class OutputStep;
class RenamePanel;
class ResizePanel;

// The output settings panels of the main window: the Output step, and the rename and resize
// panels at the bottom of the Filters step. They show the job again whenever it is replaced.
struct OutputPanels {
    OutputStep* output = nullptr;
    RenamePanel* rename = nullptr;
    ResizePanel* resize = nullptr;
};

// Builds the panels on the document (parented to the places of the two steps, which put them in
// their layouts) and connects them to the document and to each other.
OutputPanels installOutputPanels(JobDocument& document, const FileDialogs& dialogs,
                                 QWidget* filterStep, QWidget* outputStep);

} // namespace vx::ui
