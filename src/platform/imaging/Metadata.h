#pragma once

// What an output carries of its photo's EXIF, XMP, IPTC and colour profile.
//
// Kept metadata is made true for the output: the orientation says upright (the pixels were
// turned on loading), the pixel dimensions are the output's, the embedded thumbnail is left out
// (it would show what a crop removed), and the software tag names this program. A block that
// cannot be read is left out with a warning rather than failing the photo.

#include "platform/imaging/Image.h"

#include <string>
#include <vector>

namespace vx::imaging {

// Order = the positions of the output step's metadata list.
enum class MetadataChoice { RemoveAll, KeepAll, KeepAllExceptLocation };

// The name the software tag of kept metadata gives.
inline constexpr const char* kSoftwareName = "Vellumix Pro";

// The picture's colours for an output under the choice, before resizing. RemoveAll: sRGB
// pixels without a profile. The keeping choices leave pixels and profile as they are: the
// writer keeps the profile where the format stores it and transforms to sRGB (then tagged
// sRGB where the format stores a profile) otherwise.
Image coloursForChoice(const Image& image, MetadataChoice choice);

// The picture with its metadata as the output carries it, once it has its final size.
// RemoveAll drops every EXIF, XMP and IPTC block and the profile; the keeping choices keep
// them made true as above, and KeepAllExceptLocation also removes every GPS field of the EXIF
// and the XMP. `warnings` gets one line for every block left out because it cannot be read.
// Like clearMetadata, it changes the picture of an image moved in in place when it may.
Image metadataForOutput(Image image, MetadataChoice choice,
                        std::vector<std::string>* warnings = nullptr);

} // namespace vx::imaging
