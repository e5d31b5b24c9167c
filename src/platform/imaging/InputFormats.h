#pragma once

// The photo formats this program reads: one row per format as the open dialog lists it, each
// extension with the decoder a file of it goes to. Everything that knows input extensions reads
// this table: the dialog's entries, which files are accepted as photos, and the decoders.

#include <span>
#include <string_view>

namespace vx::imaging {

// What reads a file of an extension. The content is always asked first (libvips' loaders,
// OpenEXR and our own decoders know their formats by their first bytes); the extension decides
// only where the content cannot.
enum class ExtensionDecoder {
    Content, // nothing beyond the content: a file no decoder recognises is refused
    Raw,     // LibRaw, for camera raws (which have no common signature)
    Magick,  // the ImageMagick coder named in the row, for legacy formats without a signature
    Refused, // nothing more here: the row says why (the missing piece, or what the file is not)
};

struct InputExtension {
    const char* extension = nullptr; // lower case, with its dot: ".jpg"
    ExtensionDecoder decoder = ExtensionDecoder::Content;
    const char* detail = nullptr; // Magick: the coder; Refused: why
    bool offered = true;          // accepted and offered by the dialog; false: read only when given
};

// One format. A format the decoders may not read (".emf", ".ia") is still accepted: whether a
// file decodes is found out when it is shown or processed.
struct InputFormat {
    static constexpr int kMaxExtensions = 5;

    const char* tag;                           // "JPG"
    const char* description;                   // "Joint Photographic Expert Group"
    InputExtension extensions[kMaxExtensions]; // the first ones used, in the dialog's order
    bool common = false;                       // also under "Common Photo Formats"
    bool openPattern = false;                  // the dialog pattern has a trailing "*" ("*.bmp*")

    // The extensions used, offered or not.
    std::span<const InputExtension> usedExtensions() const;
};

// The formats in the open dialog's order.
std::span<const InputFormat> inputFormats();

// The row of an extension (lower case, with its dot), as the first format that has it gives it;
// nullptr for an extension of no format.
const InputExtension* inputExtension(std::string_view extension);

} // namespace vx::imaging
