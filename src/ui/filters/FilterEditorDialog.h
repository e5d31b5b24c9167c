#pragma once

#include "core/filters/FilterItem.h"
#include "ui/widgets/PhotoViewer.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vx {
struct FilterInfo;
}

namespace vx::ui {

class EditorPreview;
class FilterPanel;

// How the filter editor was closed: Cancel also stands for Escape and the close box.
enum class EditorAnswer { Cancel, Ok };

// What the filter editor hands back to its opener after it has closed.
struct FilterEditorOutcome {
    EditorAnswer answer = EditorAnswer::Cancel;
    QString value;             // the FilterValue built from the controls (after OK)
    bool changesChain = false; // OK that appends or replaces an entry (not a new Watermark
                               // Image without a path)
};

// frmPreviewFilter: the modal window in which one filter is set up, with its Original and
// Modified previews of the preview photo.
class FilterEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterEditorDialog(QWidget* parent = nullptr);
    ~FilterEditorDialog() override;

    // How long a slider held still waits for its exact picture.
    static constexpr int restMs = 300;

    // Opens modally for a new filter (caption: the display name) and returns what OK or Cancel
    // left. previewPhoto is the main window's preview photo ("" loads no photo).
    static FilterEditorOutcome editNew(QWidget* parent, const QString& displayName,
                                       const QString& previewPhoto);
    // Opens modally to edit a chain entry (caption: "Edit " + display name), its controls set
    // from the entry's FilterValue.
    static FilterEditorOutcome editExisting(QWidget* parent, const FilterItem& entry,
                                            const QString& previewPhoto);

    // The opener's steps without showing the window: caption, panel, photo, controls and one
    // preview. False when the name is not in the catalogue (nothing is set up).
    bool setUpNew(const QString& displayName, const QString& previewPhoto);
    bool setUpExisting(const FilterItem& entry, const QString& previewPhoto);

    // What the window leaves once closed (Cancel until OK).
    FilterEditorOutcome outcome() const;
    // The FilterValue the controls give now.
    QString currentValue() const;

    FilterPanel* panel() const { return panel_; }
    EditorPreview* preview() const { return preview_; }

    // The zoom mode of the editor's viewers: the one last chosen on the chain preview's zoom
    // menu (the filter step sets it before opening); it lasts for the program run.
    static PhotoViewer::ZoomMode viewerZoomMode;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    bool setUp(const FilterInfo& info, bool editing, const QString& previewPhoto);
    void loadDefaultPhoto(const QString& path);
    void onPhotoLoaded(bool ok);
    void redraw();
    void draw(bool standInOnly);
    void resetSettings();

    const FilterInfo* info_ = nullptr;
    bool editing_ = false;
    FilterPanel* panel_ = nullptr;
    EditorPreview* preview_;
    QGroupBox* settings_;
    QPushButton* reset_;
    QProgressBar* progress_;
    QTimer* rest_; // a slider held still: the exact picture
    QString value_;
    EditorAnswer answer_ = EditorAnswer::Cancel;
};

} // namespace vx::ui
