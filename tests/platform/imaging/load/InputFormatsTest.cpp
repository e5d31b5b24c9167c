// The table of input formats: what every row must hold for the decoders and the open dialog to
// read it the same way.

#include "platform/imaging/InputFormats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace vx::imaging {
namespace {

TEST(InputFormats, EveryExtensionIsLowerCaseWithItsDotAndItsDetail) {
    for (const InputFormat& format : inputFormats()) {
        SCOPED_TRACE(format.tag);
        ASSERT_FALSE(format.usedExtensions().empty());
        for (const InputExtension& e : format.usedExtensions()) {
            const std::string ext = e.extension;
            SCOPED_TRACE(ext);
            ASSERT_GE(ext.size(), 2u);
            EXPECT_EQ(ext[0], '.');
            for (char c : ext.substr(1))
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) ||
                            std::isdigit(static_cast<unsigned char>(c)));
            const bool hasDetail = e.detail && *e.detail;
            const bool needsDetail =
                e.decoder == ExtensionDecoder::Magick || e.decoder == ExtensionDecoder::Refused;
            EXPECT_EQ(hasDetail, needsDetail) << "a coder or a reason exactly where one is read";
        }
    }
}

// An extension in two rows goes to one decoder, or the lookup would depend on the row order.
// ".hdr" is the one exception: a Leaf raw, unless its content is Radiance HDR.
TEST(InputFormats, AnExtensionInTwoRowsGoesToOneDecoder) {
    std::map<std::string, ExtensionDecoder> seen;
    for (const InputFormat& format : inputFormats()) {
        for (const InputExtension& e : format.usedExtensions()) {
            const auto [it, first] = seen.emplace(e.extension, e.decoder);
            if (!first && std::string(e.extension) != ".hdr") {
                EXPECT_EQ(it->second, e.decoder) << e.extension;
            }
        }
    }
    ASSERT_NE(inputExtension(".hdr"), nullptr);
    EXPECT_EQ(inputExtension(".hdr")->decoder, ExtensionDecoder::Raw);
}

TEST(InputFormats, LookUpByExtension) {
    struct Case {
        const char* extension;
        ExtensionDecoder decoder;
        const char* detail; // the coder, or a word of the reason
        bool offered;
    };
    const Case cases[] = {
        {".jpg", ExtensionDecoder::Content, nullptr, true},
        {".cr2", ExtensionDecoder::Raw, nullptr, true},
        {".tga", ExtensionDecoder::Magick, "TGA", true},
        {".icb", ExtensionDecoder::Magick, "ICB", true},
        {".emf", ExtensionDecoder::Refused, "GDI", true},
        {".kla", ExtensionDecoder::Refused, "Koala", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const InputExtension* e = inputExtension(c.extension);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->decoder, c.decoder);
        EXPECT_EQ(e->offered, c.offered);
        if (c.detail) {
            EXPECT_NE(std::string(e->detail).find(c.detail), std::string::npos) << e->detail;
        }
    }
    EXPECT_EQ(inputExtension(".cine"), nullptr);
    EXPECT_EQ(inputExtension(".JPG"), nullptr) << "extensions are looked up in lower case";
}

} // namespace
} // namespace vx::imaging
