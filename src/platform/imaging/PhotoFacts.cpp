/*
 * Reads the camera model and the capture-date texts of a photo from its metadata, without decoding
 * pixels. readPhotoFacts opens the file once and picks one path by its first bytes and its
 * extension: libtiff for a TIFF header (with LibRaw as the fallback for raw extensions), LibRaw
 * for other raw files, a box walk for JPEG XL containers, and the libvips header for the rest.
 * Each reader appends candidate date texts, empty ones included, to an EXIF list and an XMP list
 * in a fixed ranking order. addTaken then trims them, drops the empty ones and keeps EXIF before
 * XMP.
 */
#include "platform/imaging/PhotoFacts.h"

#include "platform/imaging/internal/DecoderTable.h"
#include "platform/imaging/internal/PhotoSource.h"
#include "platform/imaging/internal/SafeFile.h"
#include "platform/imaging/internal/VipsCall.h"

#include <libexif/exif-data.h>
#include <libraw/libraw.h>
#include <tiffio.h>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace vx::imaging {

using namespace detail;

namespace {

// Metadata blocks larger than this are not metadata a camera wrote; they are passed over.
constexpr std::uint64_t kMaxBlockBytes = 16u << 20;

// Stored ASCII values are often padded with trailing spaces or NULs, so these are stripped. A text
// that is empty or all padding is dropped, which is how the empty placeholders the readers push
// disappear.
void addTaken(PhotoFacts& facts, std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    if (!text.empty())
        facts.takenTexts.push_back(std::move(text));
}

// strnlen stops at the first NUL within size, so an unterminated value is never read past its
// stated length. Inner blanks are kept.
std::string asciiValue(const unsigned char* data, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(data);
    return std::string(begin, strnlen(begin, size));
}

// --- EXIF blocks (JPEG APP1, PNG eXIf, WebP, HEIF, JPEG XL "Exif" box) through libexif ---

struct ExifDataUnref {
    // Used as a unique_ptr deleter so the ExifData reference is released on every return from
    // readExifBlock.
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

// Gives an empty string when the IFD lacks the tag, the entry is not ASCII, or it has no data. The
// readers push that empty text to keep their slot order, and addTaken removes it later.
std::string exifText(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
        return {};
    return asciiValue(entry->data, entry->size);
}

// The EXIF facts of a block that starts with "Exif\0\0" or directly with a TIFF header.
void readExifBlock(const unsigned char* bytes, std::size_t size, PhotoFacts& facts,
                   std::vector<std::string>& taken) {
    static const unsigned char header[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<unsigned char> block;
    // libvips and the JPEG XL box give a block that starts directly with the TIFF header, so the
    // six-byte marker is put in front and both forms load the same way. The size check keeps
    // memcmp in bounds.
    if (size < 6 || std::memcmp(bytes, header, 6) != 0) {
        block.assign(header, header + 6);
        block.insert(block.end(), bytes, bytes + size);
        // bytes now points into block, which lives until the function returns and so outlasts the
        // load below.
        bytes = block.data();
        size = block.size();
    }
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data)
        return;
    // Read as stored: no entries made up for what the standard calls mandatory.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // No status is checked. Callers cap size at kMaxBlockBytes, so the cast to unsigned int cannot
    // truncate.
    exif_data_load_data(data.get(), bytes, static_cast<unsigned int>(size));
    // The first model found wins, for example across several JPEG XL Exif boxes, while dates from
    // every block are appended.
    if (facts.cameraModel.empty())
        facts.cameraModel = exifText(data.get(), EXIF_IFD_0, EXIF_TAG_MODEL);
    // DateTimeOriginal is pushed before DateTimeDigitized, even when empty, so their order in
    // takenTexts follows the ranking in PhotoFacts.
    taken.push_back(exifText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL));
    taken.push_back(exifText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED));
}

// --- XMP packets: the two properties in attribute or element form ---

std::string xmpProperty(std::string_view xmp, std::string_view name) {
    // Tries each occurrence of name in turn and returns the first value found. That is either the
    // attribute form name="v" or name='v', where the closing quote must match the opening one, or
    // the element form <name>v</...>, where the value runs to the next '<'. It returns empty when
    // neither form appears.
    for (std::size_t at = xmp.find(name); at != std::string_view::npos;
         at = xmp.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        // after + 1 < size keeps both the '=' and the quote character in range.
        if (after + 1 < xmp.size() && xmp[after] == '=' &&
            (xmp[after + 1] == '"' || xmp[after + 1] == '\'')) {
            const std::size_t end = xmp.find(xmp[after + 1], after + 2);
            if (end != std::string_view::npos)
                return std::string(xmp.substr(after + 2, end - after - 2));
        }
        // at > 0 guards the look-behind for '<'. For example, "<xmp:CreateDate>T</xmp:CreateDate>"
        // gives "T".
        if (at > 0 && xmp[at - 1] == '<' && after < xmp.size() && xmp[after] == '>') {
            const std::size_t end = xmp.find('<', after + 1);
            if (end != std::string_view::npos)
                return std::string(xmp.substr(after + 1, end - after - 1));
        }
    }
    return {};
}

// DateCreated comes before CreateDate to match the ranking in PhotoFacts. Either may be an empty
// placeholder.
void readXmp(std::string_view xmp, std::vector<std::string>& taken) {
    taken.push_back(xmpProperty(xmp, "photoshop:DateCreated"));
    taken.push_back(xmpProperty(xmp, "xmp:CreateDate"));
}

// --- TIFF and TIFF-based camera raw: the directories through libtiff ---

// Returning 1 keeps libtiff from passing the text on to its process-wide handlers.
int quietExt(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Returns true whenever libtiff opens the file, whether or not any fact is found. Only false lets
// readPhotoFacts try LibRaw. Mode "m" makes libtiff read without memory-mapping the file.
bool readTiff(const SafeFile& file, PhotoFacts& facts, std::vector<std::string>& exif,
              std::vector<std::string>& xmp) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietExt, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietExt, nullptr);
    std::unique_ptr<TIFF, TiffClose> tif(TIFFOpenExt(file.descriptorPath().c_str(), "rm", options));
    TIFFOpenOptionsFree(options);
    bool read = false;
    if (tif) {
        read = true;
        char* model = nullptr;
        // The model is read from the first directory. It is assigned unconditionally because this
        // is always the first reader on its path.
        if (TIFFGetField(tif.get(), TIFFTAG_MODEL, &model) && model)
            facts.cameraModel = model;
        std::uint32_t xmpSize = 0;
        void* xmpData = nullptr;
        // The packet pointer belongs to libtiff and stays valid while tif is open. readXmp copies
        // out what it keeps.
        if (TIFFGetField(tif.get(), TIFFTAG_XMLPACKET, &xmpSize, &xmpData) && xmpData &&
            xmpSize <= kMaxBlockBytes)
            readXmp(std::string_view(static_cast<const char*>(xmpData), xmpSize), xmp);
        toff_t exifOffset = 0;
        // Reading the EXIF directory replaces the current directory, so the model and XMP of the
        // main directory must be fetched before this step.
        if (TIFFGetField(tif.get(), TIFFTAG_EXIFIFD, &exifOffset) &&
            TIFFReadEXIFDirectory(tif.get(), exifOffset)) {
            for (const ttag_t tag : {EXIFTAG_DATETIMEORIGINAL, EXIFTAG_DATETIMEDIGITIZED}) {
                char* text = nullptr;
                // A missing tag still pushes an empty text, keeping Original before Digitized.
                exif.push_back(TIFFGetField(tif.get(), tag, &text) && text ? text : "");
            }
        }
    }
    return read;
}

// --- Other camera raw files: LibRaw's reading of their headers ---

bool readRaw(const SafeFile& file, PhotoFacts& facts, std::vector<std::string>& exif) {
    // Heap allocation keeps LibRaw's large object off the stack. The function returns false only
    // when LibRaw cannot open the file, and true even when no date is found.
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(file.descriptorPath().c_str()) != LIBRAW_SUCCESS)
        return false;
    if (facts.cameraModel.empty())
        facts.cameraModel = raw->imgdata.idata.model;
    // A stamp of zero or less means LibRaw found no date.
    const std::time_t stamp = raw->imgdata.other.timestamp;
    std::tm local{};
    // LibRaw made the stamp from the camera's wall-clock text; local time gives that text back.
    if (stamp > 0 && localtime_r(&stamp, &local)) {
        std::array<char, 32> text{};
        // The stamp is written in the EXIF layout so it ranks with the other EXIF texts. Its 19
        // characters plus the NUL fit in 32 bytes.
        std::strftime(text.data(), text.size(), "%Y:%m:%d %H:%M:%S", &local);
        exif.push_back(text.data());
    }
    return true;
}

// --- JPEG XL containers: the "Exif" and "xml " boxes ---

std::uint64_t bigEndian(const unsigned char* p, int bytes) {
    // Folds bytes most significant first. For example, 00 00 00 0C gives 12.
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Loops because pread may return fewer bytes than asked for. End of file (0) or an error gives
// false, leaving out sized to count with only partial content.
bool readBytes(const SafeFile& file, std::uint64_t at, std::size_t count,
               std::vector<unsigned char>& out) {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(file.fd(), out.data() + done, count - done, static_cast<off_t>(at + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The fixed 12-byte signature box that opens a JPEG XL container. A bare code stream does not
// match and goes to libvips instead.
bool isJxlContainer(const SafeFile& file) {
    static const unsigned char signature[] = {0,   0,   0,    0x0C, 'J',  'X',
                                              'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const std::vector<unsigned char> head = file.head(sizeof signature);
    return head.size() == sizeof signature &&
           std::memcmp(head.data(), signature, sizeof signature) == 0;
}

// Walks the top-level boxes from offset 0. Each has a 4-byte big-endian size and a 4-byte type;
// size 1 means a 64-bit size follows, and size 0 means the box runs to the end of the file. The
// walk stops at the first box that cannot be read or does not fit, and skips boxes of other types
// by their size.
void readJxlBoxes(const SafeFile& file, PhotoFacts& facts, std::vector<std::string>& exif,
                  std::vector<std::string>& xmp) {
    std::uint64_t at = 0;
    std::vector<unsigned char> header;
    std::vector<unsigned char> payload;
    while (at + 8 <= file.size() && readBytes(file, at, 8, header)) {
        std::uint64_t size = bigEndian(header.data(), 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            std::vector<unsigned char> large;
            if (!readBytes(file, at + 8, 8, large))
                return;
            size = bigEndian(large.data(), 8);
            headerSize = 16;
        } else if (size == 0) {
            size = file.size() - at;
        }
        // size is at least headerSize (8 or 16), so at always advances and the loop ends.
        // Comparing against file.size() - at rejects a truncated box without overflowing at +
        // size.
        if (size < headerSize || size > file.size() - at)
            return;
        const std::string type(reinterpret_cast<const char*>(header.data()) + 4, 4);
        const std::uint64_t length = size - headerSize;
        // For example, a 30-byte "Exif" box with an 8-byte header has a 22-byte payload. Payloads
        // over the cap are passed over, but the walk continues.
        if ((type == "Exif" || type == "xml ") && length <= kMaxBlockBytes &&
            readBytes(file, at + headerSize, length, payload)) {
            if (type == "xml ") {
                readXmp(
                    std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()),
                    xmp);
            } else if (payload.size() >= 4) {
                // The box begins with the offset of the TIFF header in what follows.
                const std::uint64_t offset = bigEndian(payload.data(), 4);
                // payload.size() >= 4 is already checked, so the subtraction cannot wrap. The
                // offset must leave at least one byte of block.
                if (offset < payload.size() - 4)
                    readExifBlock(payload.data() + 4 + offset, payload.size() - 4 - offset, facts,
                                  exif);
            }
        }
        at += size;
    }
}

// --- Everything libvips reads: its header gives the EXIF and XMP blocks ---

void readVipsHeader(const SafeFile& file, PhotoFacts& facts, std::vector<std::string>& exif,
                    std::vector<std::string>& xmp) {
    // Only files that identify as a Native decoder are opened through libvips; other kinds give no
    // facts here.
    const VipsCall call;
    auto decoder = identify(file, false);
    if (!decoder || decoder->kind != DecoderKind::Native) {
        discardVipsText();
        return;
    }
    try {
        auto header = openHeader(file, decoder.value(), 1, 72.0);
        if (!header)
            return;
        VipsImage* image = header->get_image();
        const void* data = nullptr;
        std::size_t length = 0;
        // Field presence is checked before the blob is fetched. The blob memory belongs to the
        // image and is read while the header object is alive.
        if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) &&
            vips_image_get_blob(image, VIPS_META_EXIF_NAME, &data, &length) == 0 && data &&
            length <= kMaxBlockBytes)
            readExifBlock(static_cast<const unsigned char*>(data), length, facts, exif);
        if (vips_image_get_typeof(image, VIPS_META_XMP_NAME) &&
            vips_image_get_blob(image, VIPS_META_XMP_NAME, &data, &length) == 0 && data &&
            length <= kMaxBlockBytes)
            readXmp(std::string_view(static_cast<const char*>(data), length), xmp);
    } catch (const vips::VError&) {
        // A header libvips cannot read has no facts to give.
    }
    discardVipsText();
}

// Matches the classic little-endian "II*\0" and big-endian "MM\0*" headers only. A header carrying
// 43 instead of 42 does not match.
bool startsAsTiff(const SafeFile& file) {
    const std::vector<unsigned char> head = file.head(4);
    static const unsigned char little[] = {'I', 'I', 42, 0};
    static const unsigned char big[] = {'M', 'M', 0, 42};
    return head.size() == 4 &&
           (std::memcmp(head.data(), little, 4) == 0 || std::memcmp(head.data(), big, 4) == 0);
}

} // namespace

// Only a failure to open the file is an error. Unreadable or absent metadata gives empty facts.
Result<PhotoFacts> readPhotoFacts(const std::string& path) {
    auto opened = SafeFile::open(path);
    if (!opened)
        return opened.status();
    const SafeFile& file = opened.value();
    PhotoFacts facts;
    // EXIF dates come before XMP dates, whichever block holds them.
    std::vector<std::string> exif;
    std::vector<std::string> xmp;
    const std::string ext = lowerExtension(path);
    // ".hdr" is excluded even when isRawExtension accepts it, so such files continue to the JPEG
    // XL and libvips branches.
    const bool raw = isRawExtension(ext) && ext != ".hdr";
    if (startsAsTiff(file)) {
        // LibRaw is tried here only when libtiff could not open the file. A TIFF-based raw file
        // that libtiff opens is read by readTiff alone.
        if (!readTiff(file, facts, exif, xmp) && raw)
            readRaw(file, facts, exif);
    } else if (raw && readRaw(file, facts, exif)) {
        // LibRaw knew the file.
    } else if (isJxlContainer(file)) {
        readJxlBoxes(file, facts, exif, xmp);
    } else {
        readVipsHeader(file, facts, exif, xmp);
    }
    // All EXIF texts go in before any XMP text, giving the ranking described in PhotoFacts.
    for (std::string& text : exif)
        addTaken(facts, std::move(text));
    for (std::string& text : xmp)
        addTaken(facts, std::move(text));
    return facts;
}

} // namespace vx::imaging
