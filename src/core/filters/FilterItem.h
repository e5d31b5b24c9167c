#pragma once

#include <QString>

namespace vx {

// One filter of the chain: its catalogue display name, whether it is applied, and its
// parameters as one FilterValue text (fields separated by ";").
struct FilterItem {
    QString displayName;
    bool enabled = true;
    QString value;

    friend bool operator==(const FilterItem&, const FilterItem&) = default;
};

} // namespace vx
