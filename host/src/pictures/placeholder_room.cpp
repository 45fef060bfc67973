/*
 * Paints a fixed-size room picture with cairo and pango and returns it as packed RGB bytes.
 * drawPlaceholderRoom chooses a palette through Painter, which looks colours up by name in a JSON
 * table, and hands them to small fill and text helpers that share one cairo context. Later shapes
 * cover earlier ones, so the painting order matters: walls, ceiling, floor, then text. The
 * finished pixels are flushed and repacked last. Between calls only the parsed table is kept.
 */
#include "pictures/placeholder_room.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "placeholder_palette_json.hpp"

namespace orbisk {
namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "rgba(r, g, b, a)", the two forms the table uses.
Rgba parseColour(const std::string& text) {
    // Alpha keeps its default of 1 in the hex form: "#ff8000" gives 1, 128/255 (about 0.502), 0
    // and 1.
    Rgba c;
    if (text.size() == 7 && text[0] == '#') {
        const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
        c.r = ((value >> 16) & 255) / 255.0;
        c.g = ((value >> 8) & 255) / 255.0;
        c.b = (value & 255) / 255.0;
        return c;
    }
    double r = 0, g = 0, b = 0, a = 1;
    // A space in the pattern matches any amount of white space, even none, so "rgba(0,0,0,0.5)"
    // reads as well as the spaced form.
    if (std::sscanf(text.c_str(), "rgba(%lf , %lf , %lf , %lf )", &r, &g, &b, &a) != 4) {
        throw std::runtime_error("Unreadable colour in the stand-in room's palette: " + text);
    }
    // Only the colour channels run to 255; alpha is already a fraction. "rgba(255, 51, 0, 0.5)"
    // gives 1, 0.2, 0 and 0.5.
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

// Parsed on the first call and kept until the process ends, which is what lets Painter hold plain
// pointers into it.
const nlohmann::json& table() {
    static const nlohmann::json parsed = nlohmann::json::parse(kPlaceholderPaletteJson);
    return parsed;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lowered(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

class Painter {
public:
    // A category not in the table falls back to the "general" palette. Keys under "categories"
    // must be lower case to be found; a palette name that is missing from "palettes" throws.
    Painter(const std::string& category) {
        const auto& categories = table().at("categories");
        const auto key = categories.find(lowered(category));
        palette_ = &table().at("palettes").at(key != categories.end() ? key->get<std::string>() : "general");
        shared_ = &table().at("shared");
    }
    Rgba colour(const char* name) const { return parseColour(palette_->at(name).get<std::string>()); }
    Rgba sharedColour(const char* name) const { return parseColour(shared_->at(name).get<std::string>()); }
    std::string sharedText(const char* name) const { return shared_->at(name).get<std::string>(); }

private:
    const nlohmann::json* palette_ = nullptr;
    const nlohmann::json* shared_ = nullptr;
};

void setColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fillRect(cairo_t* cr, double x, double y, double w, double h, const Rgba& c) {
    setColour(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void fillGradient(cairo_t* cr, double x, double y, double w, double h, std::initializer_list<std::pair<double, Rgba>> stops) {
    // Both ends share the same x, so the blend is vertical, and stop offsets are fractions of this
    // rectangle's height.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y, 0, y + h);
    for (const auto& [offset, c] : stops) cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this releases only ours.
    cairo_pattern_destroy(pattern);
}

void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgba& c) {
    constexpr double kQuarter = 1.5707963267948966;
    // Without a fresh sub-path, cairo would draw a line from any current point to the first arc.
    // The arcs then go clockwise from the top right corner, and cairo joins them with the straight
    // edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kQuarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kQuarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

// Text with its baseline at y, as a canvas fillText places it.
void drawText(cairo_t* cr, const std::string& text, const std::string& family, PangoWeight weight, double pixels, double x,
              double y, const Rgba& c) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_weight(font, weight);
    // An absolute size is in device units rather than points, so the text height does not depend
    // on a font resolution.
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    setColour(cr, c);
    // Pango places a layout by its top left corner, so it is raised by the first line's baseline.
    cairo_move_to(cr, x, y - baseline);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace

RgbPicture drawPlaceholderRoom(const std::string& name, const std::string& category) {
    const Painter p(category);
    const double w = kPlaceholderWidth, h = kPlaceholderHeight;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlaceholderWidth, kPlaceholderHeight), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    // cairo_create on a failed surface returns a context in an error state, so this one check
    // covers both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("Could not draw the stand-in room: no drawing surface");
    // A new surface starts black; the white base is what translucent colours blend with.
    fillRect(cr, 0, 0, w, h, {1, 1, 1, 1});

    const double ceilingEnd = 0.14 * h, floorStart = 0.82 * h, wallHeight = floorStart - ceilingEnd;
    fillGradient(cr, 0, ceilingEnd, w, wallHeight, {{0, p.colour("skyTop")}, {0.55, p.colour("horizon")}, {1, p.colour("floor")}});
    const double panel = w / 8;
    for (int i = 0; i < 8; ++i) {
        const double x = i * panel;
        fillRect(cr, x, ceilingEnd, panel, wallHeight, p.sharedColour(i % 2 == 0 ? "panelLight" : "panelDark"));
        // Straddles the panel's left edge, so it must follow this panel's fill, which would hide
        // its right half.
        fillRect(cr, x - 3, ceilingEnd, 6, wallHeight, p.colour("structure"));
        if (i % 2 == 0) {
            // With panels 256 wide, a board is 133.12 wide with 61.44 free on either side.
            const double boardWidth = panel * 0.52, boardHeight = wallHeight * 0.3;
            const double bottom = floorStart - wallHeight * 0.1;
            fillRoundedRect(cr, x + (panel - boardWidth) / 2, bottom - boardHeight, boardWidth, boardHeight, 10, p.colour("accent"));
        }
    }

    fillRect(cr, 0, 0, w, ceilingEnd, p.colour("ceiling"));
    fillGradient(cr, 0, 0, w, ceilingEnd, {{0, p.sharedColour("ceilingGlowTop")}, {1, p.sharedColour("ceilingGlowBottom")}});
    for (int i = 0; i <= 16; ++i) fillRect(cr, i * w / 16 - 1.5, 0, 3, ceilingEnd, p.colour("ceilingLine"));
    fillRect(cr, 0, ceilingEnd - 2, w, 4, p.colour("ceilingLine"));

    const double floorHeight = h - floorStart;
    fillRect(cr, 0, floorStart, w, floorHeight, p.colour("floorFill"));
    for (int i = 0; i <= 16; ++i) fillRect(cr, i * w / 16 - 1.5, floorStart, 3, floorHeight, p.colour("floorLine"));
    for (int i = 1; i <= 3; ++i) fillRect(cr, 0, floorStart + i * floorHeight / 4 - 1, w, 2, p.colour("floorLine"));
    // Laid over the floor lines, so it tints them too; the ceiling glow goes under its lines.
    fillGradient(cr, 0, floorStart, w, floorHeight, {{0, p.sharedColour("floorShadeTop")}, {1, p.sharedColour("floorShadeBottom")}});

    const std::string family = p.sharedText("fontFamily");
    drawText(cr, name, family, PANGO_WEIGHT_BOLD, 68, 96, ceilingEnd + 96, p.sharedColour("nameText"));
    drawText(cr, p.sharedText("line"), family, PANGO_WEIGHT_MEDIUM, 30, 100, ceilingEnd + 144, p.sharedColour("lineText"));

    cairo_surface_flush(surface.get());
    RgbPicture out;
    out.width = kPlaceholderWidth;
    out.height = kPlaceholderHeight;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // A row may be padded beyond its pixels, so rows are found by the stride in bytes.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(stride) * y);
        std::uint8_t* to = out.rgb.data() + static_cast<std::size_t>(out.width) * 3 * y;
        for (int x = 0; x < out.width; ++x) {
            // Each pixel is a native-endian 32-bit value with red in bits 16 to 23, so shifts work
            // on either byte order: 0x112233 becomes 0x11, 0x22, 0x33.
            to[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
            to[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            to[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    return out;
}

}  // namespace orbisk
