#pragma once

#include "core/filters/FilterItem.h"

#include <QDialog>
#include <QString>

namespace vx::ui {

// What the filter editor hands back to its opener after it has closed.
struct FilterEditorOutcome {
    QString strResponse;       // "OK" or "Cancel"
    QString value;             // the FilterValue built from the controls (after "OK")
    bool changesChain = false; // "OK" that appends or replaces an entry (not a new
                               // Watermark Image without a path)
};

// frmPreviewFilter: the modal window in which one filter is set up, with its Original and
// Modified previews of the preview photo.
class FilterEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FilterEditorDialog(QWidget* parent = nullptr);
    ~FilterEditorDialog() override;

    // Opens modally for a new filter (caption: the display name) and returns what OK or Cancel
    // left. previewPhoto is the main window's preview photo ("" loads no photo).
    static FilterEditorOutcome editNew(QWidget* parent, const QString& displayName,
                                       const QString& previewPhoto);
    // Opens modally to edit a chain entry (caption: "Edit " + display name), its controls set
    // from the entry's FilterValue.
    static FilterEditorOutcome editExisting(QWidget* parent, const FilterItem& entry,
                                            const QString& previewPhoto);
};

} // namespace vx::ui
