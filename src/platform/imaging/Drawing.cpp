/*
 * Measures and draws text with Pango and Cairo, and lays images over a libvips picture. layOut
 * builds a Pango layout at 96 dpi on a throwaway 1 x 1 surface, and measureText reads that
 * layout's logical extent. drawText renders the layout into an 8-bit coverage mask of the text
 * box, turns the mask into a libvips image plus a flat ink image, and hands both to blendOnto.
 * drawImage scales an overlay to the requested box, matches its colour bands to the target and
 * uses the same blendOnto, which clips to the target; the result is stored back through
 * ImageAccess::set.
 */
#include "platform/imaging/Drawing.h"

#include "platform/imaging/effects/EffectSupport.h"
#include "platform/imaging/internal/VipsCall.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vx::imaging {

using vips::VImage;

namespace {

// Desktop screens lay text out at 96 dots per inch; sizes are points.
constexpr double kDpi = 96.0;

// Owns the scratch surface, the context and the layout together, and releases them in the reverse
// order of their creation; a member left null is skipped.
struct LaidOutText {
    cairo_surface_t* scratch = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    ~LaidOutText() {
        if (layout)
            g_object_unref(layout);
        if (cr)
            cairo_destroy(cr);
        if (scratch)
            cairo_surface_destroy(scratch);
    }
};

// Lays the text out with the font; the context is a small scratch surface, enough to measure.
std::unique_ptr<LaidOutText> layOut(const std::string& text, const std::string& fontName, int size,
                                    int style, bool antiAlias) {
    auto t = std::make_unique<LaidOutText>();
    // A 1 x 1 alpha-only surface is enough, because the layout needs a Cairo context for its font
    // settings and metrics but never draws onto it.
    t->scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    t->cr = cairo_create(t->scratch);
    t->layout = pango_cairo_create_layout(t->cr);
    PangoContext* context = pango_layout_get_context(t->layout);
    pango_cairo_context_set_resolution(context, kDpi);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // With hinted metrics off, glyph advances are not rounded to whole pixels, so the measured
    // width follows the point size smoothly.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Needed after the context's resolution and font options change, so the layout drops anything
    // it computed from the earlier settings.
    pango_layout_context_changed(t->layout);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, fontName.c_str());
    // Sizes below 1 point become 1. Pango takes sizes in units of 1/PANGO_SCALE of a point, so 12
    // points is 12 * 1024.
    pango_font_description_set_size(font, std::max(size, 1) * PANGO_SCALE);
    // Style 1 or 3 sets bold and style 2 or 3 sets italic, so 3 gives both and any other code
    // stays regular.
    pango_font_description_set_weight(font, style == 1 || style == 3 ? PANGO_WEIGHT_BOLD
                                                                     : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style == 2 || style == 3 ? PANGO_STYLE_ITALIC
                                                                    : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(t->layout, font);
    pango_font_description_free(font);
    // Plain text: no markup is interpreted.
    pango_layout_set_text(t->layout, text.c_str(), static_cast<int>(text.size()));
    return t;
}

// Lays `colour` (float 0..255, as many bands as the target's colour) over the target at (x, y)
// with coverage `alpha` (float 0..1, one band); both have the same size.
VImage blendOnto(const VImage& target, const VImage& colour, const VImage& alpha, int x, int y) {
    // Clips the box to the target. Example: x = -10, a colour 50 pixels wide and a target 30
    // pixels wide give left 0 and right min(40, 30) = 30, so 30 columns are blended, starting at
    // column 10 of the colour.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + colour.width(), target.width());
    const int bottom = std::min(y + colour.height(), target.height());
    // A box lying wholly outside the target returns the target unchanged.
    if (right <= left || bottom <= top)
        return target;
    const int w = right - left, h = bottom - top;
    VImage a = alpha.extract_area(left - x, top - y, w, h);
    VImage c = colour.extract_area(left - x, top - y, w, h);
    effects::WorkImage work = effects::takeApart(target.extract_area(left, top, w, h));
    // Mixes old and new colour pixel by pixel, weighted by coverage; the one-band coverage applies
    // to every colour band.
    VImage mixed = work.colour * (1.0 - a) + c * a;
    if (work.alpha) {
        // The target's alpha is divided by work.scale into 0..255, raised toward opaque by the
        // coverage, then scaled back and rounded. Example with scale 1: below 100 and coverage 0.5
        // give 177.5, stored as 178.
        VImage below = work.alpha->cast(VIPS_FORMAT_FLOAT) * (1.0 / work.scale);
        VImage cover = below + (255.0 - below) * a;
        work.alpha = (cover * work.scale + 0.5).cast(work.format);
    }
    VImage part = effects::putTogether(work, mixed);
    // Only the blended rectangle is replaced; the rest of the target keeps its pixels.
    return target.insert(part, left, top);
}

int colourBandsOf(const VImage& image) {
    // Counts colour bands only: RGBA (4 bands) counts 3 and grey with alpha (2 bands) counts 1,
    // while a single band counts 1 even when flagged as alpha.
    return image.has_alpha() && image.bands() > 1 ? image.bands() - 1 : image.bands();
}

Status failed(const char* step, const vips::VError& e) {
    return Status::failure(std::string(step) + ": " + detail::vipsReason(e.what()));
}

} // namespace

TextSize measureText(const std::string& text, const std::string& fontName, int size, int style) {
    if (text.empty())
        return {};
    auto t = layOut(text, fontName, size, style, true);
    PangoRectangle logical{};
    pango_layout_get_extents(t->layout, nullptr, &logical);
    // Logical extents are in Pango units, and dividing by PANGO_SCALE gives pixels at 96 dpi, so a
    // 12-point line measures about 16 pixels high.
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

double textWidth(const std::string& text, const std::string& fontName, int size, int style) {
    return measureText(text, fontName, size, style).width;
}

double textHeight(const std::string& text, const std::string& fontName, int size, int style) {
    return measureText(text, fontName, size, style).height;
}

Status drawText(Image& image, const std::string& text, int x, int y, int size, int style,
                Argb color, const std::string& fontName, bool antiAlias) {
    const detail::VipsCall call;
    if (image.isNull())
        return Status::failure("draw text: no image");
    if (text.empty())
        return {};
    auto t = layOut(text, fontName, size, style, antiAlias);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(t->layout, nullptr, &logical);
    // One pixel is added on each axis, so an empty layout ends with w or h equal to 1 and draws
    // nothing.
    const int w = logical.width + 1, h = logical.height + 1;
    if (w <= 1 || h <= 1)
        return {};
    // Caps the mask at 2^28 pixels (one byte each, 256 MiB) before anything is allocated.
    if (double(w) * h > (1u << 28))
        return Status::failure("draw text: the text is too large to draw");

    // Render the glyphs into a coverage mask of the text box.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    if (!antiAlias)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Shifting by the logical origin places the top-left corner of the text box at the mask's (0,
    // 0).
    cairo_move_to(cr, -logical.x, -logical.y);
    pango_cairo_update_layout(cr, t->layout);
    pango_cairo_show_layout(cr, t->layout);
    cairo_surface_flush(surface);
    // Cairo pads each row out to its stride; the copy packs the rows to exactly w bytes, the
    // layout new_from_memory_steal expects.
    const int stride = cairo_image_surface_get_stride(surface);
    // Allocated with g_malloc because new_from_memory_steal takes over the buffer and releases it
    // with g_free.
    auto* coverage = static_cast<unsigned char*>(g_malloc(static_cast<size_t>(w) * h));
    const unsigned char* rows = cairo_image_surface_get_data(surface);
    for (int row = 0; row < h; ++row)
        std::memcpy(coverage + static_cast<size_t>(row) * w,
                    rows + static_cast<size_t>(row) * stride, static_cast<size_t>(w));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    try {
        const VImage& drawnOn = detail::ImageAccess::vips(image);
        // The target goes through effects::asColour only when effects::isTinted holds for the
        // ink's red, green and blue. Otherwise the target keeps its bands, and a grey target gets
        // a luminance ink.
        const VImage target = effects::isTinted(color.red, color.green, color.blue)
                                  ? effects::asColour(drawnOn)
                                  : drawnOn;
        VImage mask = VImage::new_from_memory_steal(coverage, static_cast<size_t>(w) * h, w, h, 1,
                                                    VIPS_FORMAT_UCHAR);
        VImage alpha = mask.cast(VIPS_FORMAT_FLOAT) * (1.0 / 255.0);
        // Without anti-aliasing, coverage is cut at one half into 0 or 1.
        if (!antiAlias)
            alpha = (alpha >= 0.5).ifthenelse(1.0, 0.0);
        std::vector<double> ink;
        if (colourBandsOf(target) >= 3) {
            ink = {double(color.red), double(color.green), double(color.blue)};
            // A colour target with more than three colour bands gets zeros for the extra bands.
            ink.resize(static_cast<size_t>(colourBandsOf(target)), 0.0);
        } else {
            // Makes one grey value from the Rec. 601 weights; pure red 255 gives 76.245.
            ink = {0.299 * color.red + 0.587 * color.green + 0.114 * color.blue};
        }
        // The text is drawn with the colour's own opacity on top of its coverage.
        alpha = alpha * (color.alpha / 255.0);
        // Computes in * 0 + ink per band, which gives a constant image of the ink with one band
        // per ink value, the same size as the mask.
        VImage colour = alpha.linear(std::vector<double>(ink.size(), 0.0), ink);
        detail::ImageAccess::set(image, blendOnto(target, colour, alpha, x, y));
        return {};
    } catch (const vips::VError& e) {
        return failed("draw text", e);
    }
}

Status drawImage(Image& image, const Image& overlay, int x, int y, int width, int height) {
    const detail::VipsCall call;
    if (image.isNull() || overlay.isNull())
        return Status::failure("draw image: no image");
    if (width <= 0 || height <= 0)
        return {};
    // Caps the scaled overlay at 2^30 pixels before it is resampled.
    if (double(width) * height > (1u << 30))
        return Status::failure("draw image: the overlay is too large to draw");
    try {
        VImage over = detail::ImageAccess::vips(overlay);
        // A colour overlay keeps its colours on a grey photo.
        const VImage target = colourBandsOf(over) >= 3
                                  ? effects::asColour(detail::ImageAccess::vips(image))
                                  : detail::ImageAccess::vips(image);
        if (over.width() != width || over.height() != height) {
            // Scales by separate horizontal and vertical factors, for example 0.33 and 0.4 to take
            // 100 x 50 to 33 x 20. resize may round the result one pixel off, so the next steps
            // crop it or pad it, repeating the edge pixels, to exactly width x height.
            over = over.resize(double(width) / over.width(),
                               VImage::option()->set("vscale", double(height) / over.height()));
            if (over.width() > width || over.height() > height)
                over = over.extract_area(0, 0, std::min(over.width(), width),
                                         std::min(over.height(), height));
            if (over.width() < width || over.height() < height)
                over = over.embed(0, 0, width, height,
                                  VImage::option()->set("extend", VIPS_EXTEND_COPY));
        }
        effects::WorkImage work = effects::takeApart(over);
        // Coverage in 0..1 is the overlay's alpha divided by 255 times work.scale, or a constant 1
        // where the overlay has no alpha.
        VImage alpha = work.alpha
                           ? work.alpha->cast(VIPS_FORMAT_FLOAT) * (1.0 / (255.0 * work.scale))
                           : VImage::black(width, height) + 1.0;
        VImage colour = work.colour;
        const int want = colourBandsOf(target);
        // Matches colour bands to the target: luma for a grey target, or the first band repeated
        // into three for a colour target. Extra bands are then cut, or zero bands added, until the
        // counts agree.
        if (want < 3 && colour.bands() >= 3)
            colour = effects::luma(colour);
        else if (want >= 3 && colour.bands() < 3)
            colour = effects::toBands(colour.extract_band(0), 3);
        if (colour.bands() > want)
            colour = colour.extract_band(0, VImage::option()->set("n", want));
        while (colour.bands() < want)
            colour = colour.bandjoin(0.0);
        detail::ImageAccess::set(image, blendOnto(target, colour, alpha, x, y));
        return {};
    } catch (const vips::VError& e) {
        return failed("draw image", e);
    }
}

} // namespace vx::imaging
