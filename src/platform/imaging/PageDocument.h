#pragma once

// One output file made of several pages, as the formats that hold pages write it: pages are
// added one at a time and the file appears only when the document is finished.

#include "platform/imaging/Image.h"
#include "platform/imaging/Result.h"

namespace vx::imaging {

class PageDocument {
public:
    virtual ~PageDocument() = default;

    // Adds the picture as the next page, converted as the format's single files are.
    virtual Status append(const Image& page) = 0;
    // Writes every page added so far to the path the document was begun with (atomically:
    // temporary file, then rename). A document destroyed without it leaves no file.
    virtual Status finish() = 0;
};

} // namespace vx::imaging
