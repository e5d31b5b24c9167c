/*
 * Builds the list of filters for the photo file dialog. It first assembles one pipe-separated
 * text: the common-formats entry, an All Files entry, then one entry per row of formatEntries in
 * table order. qtDialogFilters then turns each label|patterns pair into Qt's "Label (pat1 pat2)"
 * form. Rows with a null pattern field take their patterns from the parenthesised list at the end
 * of their own label, through labelPatterns. Because the label's own parenthesised part is cut off
 * and rebuilt from the pattern half, the pattern half is what the dialog actually matches.
 */
#include "ui/main/PhotoDialogFilter.h"

namespace vx::ui {

namespace {

// This is one label|patterns pair. The space before the pipe and the spaces around the semicolons
// are trimmed away later, giving "Common Photo Formats (*.bmp *.gif ...)" with single spaces.
const char* const commonFormats =
    "Common Photo Formats |*.bmp;*.gif;*.jp2;*.jpc; *.j2c; *.j2k;*.jpg; *.jpeg; *.jpe;*.psd; "
    "*.pdd;*.pdf;*.png;*.pct; *.pict; *.pic;*.tga; *.icb; *.vda; *.vst;*.tif; *.tiff;*.ico; "
    "*.icon;*.wbmp; *.wap; *.wbm;*.exr;*.pnm; *.pbm; *.pgm; *.ppm;*.xpm";

// The per-format entries: label, then the patterns when they differ from the label's own.
struct FormatEntry {
    // The shown text; any trailing parenthesised part is replaced when the filter is built.
    const char* label;
    const char* patterns; // nullptr: the label's patterns joined by "; "
};

// The row order here is the order of the dialog's list after the common and All Files entries.
// Rows with explicit patterns keep them as written, and qtDialogFilters only splits them on
// semicolons.
const FormatEntry formatEntries[] = {
    {"BMP - Microsoft Windows Bitmap (*.bmp)", "*.bmp*"},
    {"GIF - Graphics Interchange Format (*.gif)", "*.gif*"},
    {"JP2 - JPEG-2000 Format (*.jp2)", "*.jp2*"},
    {"J2C - JPEG-2000 Codestream (*.jpc, *.j2c, *.j2k)", nullptr},
    {"JPG - Joint Photographic Expert Group (*.jpg, *.jpeg, *.jpe)", nullptr},
    {"PSD - Adobe Photoshop Bitmap File (*.psd, *.pdd)", nullptr},
    {"PDF - Portable Document Format (*.pdf)", nullptr},
    {"PNG - Portable Network Graphics Format (*.png)", nullptr},
    {"PICT - Apple Macintosh PICT Format (*.pct, *.pict, *.pic)", nullptr},
    {"TGA - Truevision Targa Image (*.tga, *.icb, *.vda, *.vst)", nullptr},
    {"TIF - Tagged Image Format (*.tif, *.tiff)", nullptr},
    {"ICO - Windows Icon (*.ico, *.icon)", nullptr},
    {"WBMP - Wireless Bitmap (*.wbmp, *.wap, *.wbm)", nullptr},
    {"EXR - OpenEXR Format (*.exr)", nullptr},
    {"PNM - Portable AnyMap (*.pnm, *.pbm, *.pgm, *.ppm)", nullptr},
    {"XPM - X Windows System Pixmap Format (*.xpm)", nullptr},
    {"3FR - Hasselblad Digital Camera Raw Image (*.3fr)", nullptr},
    {"ARW - Sony Digital Camera Raw Image (*.arw)", nullptr},
    {"BAY - Casio Digital Camera Raw Image (*.bay)", nullptr},
    {"BMQ - NuCore Raw Image (*.bmq)", nullptr},
    {"CAP - Phase One Digital Camera Raw Image (*.cap)", nullptr},
    {"CINE - Phantom Software Raw Image (*.cine)", nullptr},
    {"CR2 - Canon Digital Camera RAW Image (*.cr2)", nullptr},
    {"CRW - Canon Digital Camera RAW Image (*.crw)", nullptr},
    {"CS1 - Capture Shop Raw Image (*.cs1)", nullptr},
    {"DC2 - Kodak Digital Camera Raw Image (*.dc2)", nullptr},
    {"DCR - Kodak Digital Camera Raw Image (*.dcr)", nullptr},
    {"DCS - Kodak Digital Camera Raw Image (*.dcs)", nullptr},
    {"DNG - Generic Digital Camera Raw Image (*.dng)", nullptr},
    {"DRF - Kodak Digital Camera Raw Image (*.drf)", nullptr},
    {"DSC - Kodak Digital Camera Raw Image (*.dsc)", nullptr},
    {"ERF - Epson Digital Camera Raw Image (*.erf)", nullptr},
    {"FFF - Imacon Digital Camera Raw Image (*.fff)", nullptr},
    {"HDR - Leaf Raw Image (*.hdr)", nullptr},
    {"IA - Sinar Raw Image (*.ia)", nullptr},
    {"IIQ - Phase One Digital Camera Raw Image (*.iiq)", nullptr},
    {"K25 - Kodak Digital Camera Raw Image (*.k25)", nullptr},
    {"KC2 - Kodak Digital Camera Raw Image (*.kc2)", nullptr},
    {"KDC - Kodak Digital Camera Raw Image (*.kdc)", nullptr},
    {"MDC - Minolta Digital Camera Raw Image (*.mdc)", nullptr},
    {"MEF - Mamiya Digital Camera Raw Image (*.mef)", nullptr},
    {"MOS - Mamiya Digital Camera Raw Image (*.mos)", nullptr},
    {"MRW - Minolta Dimage Digital Camera Raw Image (*.mrw)", nullptr},
    {"NEF - Nikon Digital Camera Raw Image (*.nef)", nullptr},
    {"NRW - Nikon Digital Camera Raw Image (*.nrw)", nullptr},
    {"ORF - Olympus Digital Camera Raw Image (*.orf)", nullptr},
    {"PEF - Pentax Digital Camera Raw Image (*.pef)", nullptr},
    {"PTX - Pentax Digital Camera Raw Image (*.ptx)", nullptr},
    {"PXN - Logitech Digital Camera Raw Image (*.pxn)", nullptr},
    {"QTK - Apple Quicktake Digital Camera Raw Image (*.qtk)", nullptr},
    {"RAF - Fuji Digital Camera Raw Image (*.raf)", nullptr},
    {"RAW - Panasonic Digital Camera Image (*.raw)", nullptr},
    {"RDC - Digital Foto Maker Raw Image (*.rdc)", nullptr},
    {"RW2 - Panasonic Digital Camera Raw Image (*.rw2)", nullptr},
    {"RWZ - Rawzor Digital Camera Raw Image (*.rwz)", nullptr},
    {"SR2 - Sony Digital Camera Raw Image (*.sr2)", nullptr},
    {"SRF - Sony Digital Camera Raw Image (*.srf)", nullptr},
    {"STI - Sinar Capture Shop Raw Image (*.sti)", nullptr},
    {"CUR - Microsoft Windows Cursor (*.cur)", nullptr},
    {"CUT - Dr. Halo/Dr.Genius Clipboard Format (*.cut)", nullptr},
    {"DDS - Microsoft DirectDraw Surface Format (*.dds)", nullptr},
    {"DIB - Standard Windows Bitmap Format (*.dib)", nullptr},
    {"EMF - Enhanced Windows Metaformat (*.emf)", nullptr},
    {"EXIF - Exchangeable Image Format (*.exif)", nullptr},
    {"FAX - Group 3 Raw Fax Format (*.fax)", nullptr},
    {"HDR - High Dynamic Range Format  (*.hdr)", nullptr},
    {"IFF - Interchange Format (*.iff)", nullptr},
    {"JBIG - Joint Bi-level Image Experts Group (*.jbig, *.bie, *.jbg, *.jb2, *.jbig2)", nullptr},
    {"JIF - JPEG File Interchange Format (*.jif, *.jfif)", nullptr},
    {"JNG - JPEG Network Graphics (*.jng)", nullptr},
    {"KOA - KOALA Format (*.koa)", nullptr},
    {"LBM - Interchange File Format-Interleaved Bitmap (*.lbm)", nullptr},
    {"MNG - Multiple-image Network Graphics (*.mng)", nullptr},
    {"PBM - Portable Bitmap File (*.pbm)", nullptr},
    {"PCD - Kodak Photo-CD file (*.pcd)", nullptr},
    {"PCX - PC Paintbrush Format (*.pcx)", nullptr},
    {"PFM - Portable Float Map (*.pfm)", nullptr},
    {"PGM - Portable Graymap File (*.pgm)", nullptr},
    {"RAS - Sun Raster Format (*.ras)", nullptr},
    {"RLE - Standard Windows Bitmap format (*.rle)", nullptr},
    {"SGI - Silicon Graphics Image Format (*.sgi)", nullptr},
    {"WMF - Standard Windows Metaformat (*.wmf)", nullptr},
    {"XBM - X-Bitmap Format (*.xbm)", nullptr},
};

// The patterns a label ends with, "(*.a, *.b)" -> "*.a; *.b".
QString labelPatterns(const QString& label) {
    // lastIndexOf is used, so a label with an earlier bracket still yields its final list.
    const qsizetype open = label.lastIndexOf(QLatin1Char('('));
    // A label that does not end in a bracketed list gives an empty string, and that filter then
    // gets no patterns.
    if (open < 0 || !label.endsWith(QLatin1Char(')')))
        return {};
    // This drops both brackets. For "TIF - Tagged Image Format (*.tif, *.tiff)", open points at
    // "(" and a length of size - open - 2 takes "*.tif, *.tiff".
    QString inner = label.mid(open + 1, label.size() - open - 2);
    return inner.replace(QStringLiteral(", "), QStringLiteral("; "));
}

} // namespace

// Reads the text as alternating label and pattern parts; an odd last part without a partner is
// dropped, because the loop needs i + 1 to exist. Patterns are split on semicolons with empty
// pieces skipped, each is trimmed, and they are joined by single spaces.
QStringList qtDialogFilters(const QString& pipeSeparated) {
    const QStringList parts = pipeSeparated.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(p.trimmed());
        // Qt reads the last parenthesised part as the patterns: replace the label's own.
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        // The check open > 0 keeps a label that begins with a bracket whole, and trimmed removes
        // the spaces before the bracket, including a double space. For example, "TIF - Tagged
        // Image Format (*.tif, *.tiff)" with "*.tif; *.tiff" becomes "TIF - Tagged Image Format
        // (*.tif *.tiff)".
        if (open > 0 && label.endsWith(QLatin1Char(')')))
            label = label.left(open).trimmed();
        filters.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

// Returns the filters ready for a Qt file dialog: first the common list, then All Files as "*.*",
// then one filter for each table row.
QStringList setPhotoDialogFilter() {
    QString text = QString::fromLatin1(commonFormats);
    text += QStringLiteral("|All Files |*.*");
    for (const FormatEntry& entry : formatEntries) {
        const QString label = QString::fromLatin1(entry.label);
        // A null pattern field falls back to the label's list, with ", " turned into "; " so that
        // qtDialogFilters can split it again.
        const QString patterns =
            entry.patterns ? QString::fromLatin1(entry.patterns) : labelPatterns(label);
        text += QLatin1Char('|') + label + QLatin1Char('|') + patterns;
    }
    return qtDialogFilters(text);
}

} // namespace vx::ui
