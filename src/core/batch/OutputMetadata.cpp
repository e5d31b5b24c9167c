/*
 * Turns the metadata settings into the choice the writers receive and the position the list shows.
 * For projects with no choice made, it falls back to chkAttributes.
 */
#include "core/batch/OutputMetadata.h"

#include "core/batch/JobSettings.h"
#include "core/batch/OutputFormats.h"

namespace vx {

using imaging::MetadataChoice;

imaging::MetadataChoice metadataChoice(const JobSettings& s) {
    if (s.cboMetadata >= 0 && s.cboMetadata < metadataListSize)
        return static_cast<MetadataChoice>(s.cboMetadata);
    const OutputFormat* format = outputFormat(s.cboPhotoFormat);
    // Reached when cboMetadata is unset or out of range. A format flagged as having stored no
    // metadata gives RemoveAll even with chkAttributes checked.
    const bool storedNothing = format && format->storedNoMetadataBeforeTheList;
    return s.chkAttributes && !storedNothing ? MetadataChoice::KeepAll : MetadataChoice::RemoveAll;
}

int shownMetadataPosition(const JobSettings& s) {
    if (s.cboMetadata >= 0 && s.cboMetadata < metadataListSize)
        return s.cboMetadata;
    // Here the format flag is not consulted, so a TIFF project with chkAttributes checked shows
    // Keep all while metadataChoice gives Remove all.
    return static_cast<int>(s.chkAttributes ? MetadataChoice::KeepAll : MetadataChoice::RemoveAll);
}

} // namespace vx
