/*
 * Edits an XMP packet so that it describes an output image. editedXmp trims the packet's trailing
 * padding, parses it with libxml2 and edits the root element's attributes. It then walks the
 * elements below the root, where editAttributes and editChildren share the per-property rule in
 * truthOf, and serialises the edited tree back to UTF-8 text. Thumbnails are always removed,
 * orientation is always reset, and GPS properties go only when dropLocation is set.
 */
#include "platform/imaging/internal/XmpPacket.h"

#include <climits>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <memory>
#include <mutex>

namespace vx::imaging::detail {

namespace {

constexpr const char* kExifSchema = "http://ns.adobe.com/exif/1.0/";
constexpr const char* kExifExSchema = "http://cipa.jp/exif/1.0/";
constexpr const char* kTiffSchema = "http://ns.adobe.com/tiff/1.0/";
constexpr const char* kXmpSchema = "http://ns.adobe.com/xap/1.0/";

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool inSchema(const xmlNs* ns, const char* schema) {
    return ns && ns->href && std::strcmp(reinterpret_cast<const char*>(ns->href), schema) == 0;
}

bool named(const xmlChar* name, const char* expected) {
    return name && std::strcmp(reinterpret_cast<const char*>(name), expected) == 0;
}

bool isGps(const xmlChar* name, const xmlNs* ns) {
    return (inSchema(ns, kExifSchema) || inSchema(ns, kExifExSchema)) && name &&
           std::strncmp(reinterpret_cast<const char*>(name), "GPS", 3) == 0;
}

// The new value of a property that describes the pixels, or "" for any other property.
std::string truthOf(const xmlChar* name, const xmlNs* ns, const XmpEdit& edit) {
    // Orientation is reset whatever the size, so even with width 0 a tiff:Orientation of "6"
    // becomes "1".
    if (inSchema(ns, kTiffSchema) && named(name, "Orientation"))
        return "1";
    // A width or height of zero or less means no output size was given, and the dimension
    // properties keep their old values.
    if (edit.width <= 0 || edit.height <= 0)
        return {};
    // With width 800 and height 600, exif:PixelXDimension and tiff:ImageWidth become "800".
    if ((inSchema(ns, kExifSchema) && named(name, "PixelXDimension")) ||
        (inSchema(ns, kTiffSchema) && named(name, "ImageWidth")))
        return std::to_string(edit.width);
    if ((inSchema(ns, kExifSchema) && named(name, "PixelYDimension")) ||
        (inSchema(ns, kTiffSchema) && named(name, "ImageLength")))
        return std::to_string(edit.height);
    return {};
}

const xmlChar* text(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

void editAttributes(xmlNode* node, const XmpEdit& edit) {
    // next is read before the body runs, because xmlRemoveProp frees the current attribute.
    for (xmlAttr* attribute = node->properties; attribute;) {
        xmlAttr* next = attribute->next;
        if (edit.dropLocation && isGps(attribute->name, attribute->ns)) {
            xmlRemoveProp(attribute);
        } else if (const std::string value = truthOf(attribute->name, attribute->ns, edit);
                   !value.empty()) {
            // The attribute keeps its namespace and name; only its value is replaced.
            xmlSetNsProp(node, attribute->ns, attribute->name, text(value));
        }
        attribute = next;
    }
}

void editChildren(xmlNode* parent, const XmpEdit& edit) {
    for (xmlNode* node = parent->children; node;) {
        xmlNode* next = node->next;
        // Text, comments and other non-element nodes pass through unchanged.
        if (node->type == XML_ELEMENT_NODE) {
            const bool thumbnails =
                inSchema(node->ns, kXmpSchema) && named(node->name, "Thumbnails");
            // Removing a node also removes everything below it, so a location structure goes as a
            // whole.
            if (thumbnails || (edit.dropLocation && isGps(node->name, node->ns))) {
                xmlUnlinkNode(node);
                xmlFreeNode(node);
            } else if (const std::string value = truthOf(node->name, node->ns, edit);
                       !value.empty()) {
                // Setting the content replaces the element's children with the new text, so there
                // is nothing left to walk below it.
                xmlNodeSetContent(node, text(value));
                editAttributes(node, edit);
            } else {
                editAttributes(node, edit);
                editChildren(node, edit);
            }
        }
        node = next;
    }
}

} // namespace

std::optional<std::string> editedXmp(std::string_view packet, const XmpEdit& edit) {
    static std::once_flag started;
    // libxml2's global parser state is set up once per process, even when several threads call
    // this at the same time.
    std::call_once(started, [] { xmlInitParser(); });
    // Writers pad packets with spaces and some end them with a NUL.
    while (!packet.empty() && (packet.back() == '\0' || packet.back() == ' ' ||
                               packet.back() == '\n' || packet.back() == '\r'))
        packet.remove_suffix(1);
    // xmlReadMemory takes an int length, so a longer packet is refused rather than truncated.
    if (packet.empty() || packet.size() > std::size_t(INT_MAX))
        return std::nullopt;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(packet.data(), int(packet.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return std::nullopt;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return std::nullopt;
    // The root's own attributes are edited as well, since editChildren edits only the attributes
    // of the elements below it.
    editAttributes(root, edit);
    editChildren(root, edit);

    xmlBuffer* buffer = xmlBufferCreate();
    if (!buffer)
        return std::nullopt;
    // NO_DECL leaves out the XML declaration in the output.
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    std::optional<std::string> out;
    if (save) {
        // xmlSaveDoc reports a failure with a negative result; out then stays empty and the caller
        // gets nothing.
        const bool saved = xmlSaveDoc(save, doc.get()) >= 0;
        xmlSaveClose(save);
        if (saved)
            out.emplace(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                        std::size_t(xmlBufferLength(buffer)));
    }
    // The buffer is freed on every path after its creation, including when saving failed.
    xmlBufferFree(buffer);
    return out;
}

} // namespace vx::imaging::detail
