#pragma once

#include "platform/imaging/Metadata.h"

#include <iterator>

namespace vx {

struct JobSettings;

// The entries of the Output step's metadata list (cboMetadata), in list order: the order of
// imaging::MetadataChoice.
inline constexpr const char* metadataList[] = {"Remove all", "Keep all",
                                               "Keep all except location"};
inline constexpr int metadataListSize = int(std::size(metadataList));

// cboMetadata before a choice is made: projects from before the list have none.
inline constexpr int metadataNotChosen = -1;

// What the job's outputs carry. The list's choice once made; before that, as such projects
// were always written: chkAttributes checked keeps everything, cleared removes everything, and
// a TIFF output (which then stored no metadata) removes everything either way.
imaging::MetadataChoice metadataChoice(const JobSettings& s);

// The position the list shows: the choice made, or the one chkAttributes stands for.
int shownMetadataPosition(const JobSettings& s);

} // namespace vx
