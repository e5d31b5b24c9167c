#pragma once

namespace vx::ui {

class MainWindow;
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

// Builds the panels, puts them in their places and connects them to the window.
OutputPanels installOutputPanels(MainWindow& window);

} // namespace vx::ui
