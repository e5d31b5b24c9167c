#pragma once

#include "core/filters/FilterItem.h"

#include <QObject>
#include <QString>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace vx::ui {

class ChainPreview;
class FilterMenu;
class JobDocument;

// The chain list gbFilterSettings of the filter step: lstFilter (display names with check
// marks), the Add/Edit/Remove buttons and the pop-up filter menu. The list shows the job's
// chain, which holds the values; every change goes into the job, marks the project modified and
// rebuilds the chain preview.
class FilterStep : public QObject {
    Q_OBJECT
public:
    // The filter editor opens over `window`.
    FilterStep(JobDocument& document, ChainPreview& preview, QWidget* window);

    QGroupBox* box() const { return box_; }
    QListWidget* filterList() const { return lstFilter_; }
    FilterMenu* menu() const { return menu_; }

    // Appends an entry, checked, to the chain and the list.
    void appendFilter(const QString& displayName, const QString& value);
    // Replaces the FilterValue of the selected entry; name, check mark and position stay.
    void replaceSelectedValue(const QString& value);
    // While set, a check-mark change does not rebuild the preview (an editor's write-back).
    bool isSkip = false;

    // The button actions.
    void addFilterPressed(); // enables the menu's groups, pops it up at the pointer
    void openFilterEditor(const QString& displayName); // a menu item was chosen
    void editSelectedFilter();
    void removeSelectedFilter();

    // Shows the job's chain again (after New, Open, the command line).
    void refreshFromJob();

private:
    void appendRow(const FilterItem& item);
    void checkMarkChanged(QListWidgetItem* item);
    int selectedRow() const;
    void markModified();

    JobDocument& document_;
    QWidget* window_;
    ChainPreview& preview_;
    QGroupBox* box_;
    QListWidget* lstFilter_;
    QToolButton* cmdAddFilter_;
    QToolButton* cmdEditFilter_;
    QToolButton* cmdRemoveFilter_;
    FilterMenu* menu_;
    bool filling_ = false; // the lists are being filled from the job
};

} // namespace vx::ui
