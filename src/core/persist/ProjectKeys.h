#pragma once

#include "core/batch/JobSettings.h"

#include <QString>
#include <optional>
#include <span>

namespace vx {

// The settings sections of a project file: which key holds which JobSettings member, in
// which form. The writer and the loader both read these tables.
struct ProjectKey {
    // Choice: a list that may have no choice yet (-1), stored then as an empty value.
    enum class Form { Switch, Tick, Position, Number, Text, Choice };

    const char* name;
    Form form;
    bool JobSettings::*flag = nullptr;    // Switch, Tick
    int JobSettings::*number = nullptr;   // Position, Number
    QString JobSettings::*text = nullptr; // Text
    // For keys added after the first projects were saved: the value a file without the key
    // means, so that such a project does what it always did. Null: the key must be there.
    const char* whenAbsent = nullptr;

    // The value as the file stores it.
    QString format(const JobSettings& s) const;
    // Applies a value read from the file through the control's change handling. Nothing when
    // the value is not one the setting accepts; otherwise whether the job became modified.
    std::optional<bool> apply(JobSettings& s, const QString& value) const;
};

struct ProjectSection {
    const char* name;
    std::span<const ProjectKey> keys; // in file order
};

// The seven settings sections, frmCounter to Format, in file order. The two numbered lists
// (AddPhoto first in the file, Filters after frmTime) are written and read by the project
// file itself.
std::span<const ProjectSection> projectSettingsSections();

// The Format keys in the order the loader applies them, which differs from the file order.
std::span<const char* const> formatLoadOrder();

// Value conversions of the project file. A switch takes "True"/"False" in any letter case
// or a decimal integer (0 is false); ticks, positions and numbers take a decimal integer.
std::optional<bool> parseSwitch(const QString& text);
std::optional<int> parseInteger(const QString& text);

} // namespace vx
