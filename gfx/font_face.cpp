#include "gfx/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/utf8.h"

namespace gfx {

namespace {

// The FreeType library, shared by all faces and released at exit after them.
FT_Library freetype() {
    struct Library {
        FT_Library handle = nullptr;
        Library() {
            if (FT_Init_FreeType(&handle) != 0) throw FontLoadError("cannot start FreeType");
        }
        ~Library() { FT_Done_FreeType(handle); }
    };
    static Library library;
    return library.handle;
}

long round_div(long a, long b) {
    return (a >= 0 ? a + b / 2 : a - b / 2) / b;
}

int pixels_from_26_6(long v) {
    return static_cast<int>(round_div(v, 64));
}

// Horizontal shear of synthetic italics: one pixel per this many rows.
constexpr int kItalicRowsPerPixel = 3;
// Slant of italics drawn from an upright outline, as a tangent.
constexpr double kItalicSlant = 0.2;

}  // namespace

struct FontFace::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face) FT_Done_Face(face);
    }
};

FontFace::FontFace(const Font& font) : FontFace(font, substitute_for(font.name)) {}

FontFace::FontFace(const Font& font, const FontSubstitute& substitute)
    : face_(std::make_unique<FaceHandle>()), substitute_(substitute) {
    if (FT_New_Face(freetype(), substitute_.file.c_str(), 0, &face_->face) != 0) {
        face_->face = nullptr;
        throw FontLoadError("cannot load the font file " + substitute_.file + " for \"" +
                            font.name + "\" (is the package " + substitute_.package +
                            " installed?)");
    }
    if (substitute_.kind == FontSubstitute::Kind::BitmapStrikes) {
        select_bitmap_strike(font.height);
        synthetic_bold_ = font.style.bold;
        synthetic_italic_ = font.style.italic;
    } else {
        set_scalable_size(font.height);
        synthetic_bold_ = font.style.bold && !substitute_.bold_is_native;
        if (font.style.italic) {
            FT_Matrix shear{0x10000, static_cast<FT_Fixed>(kItalicSlant * 0x10000), 0, 0x10000};
            FT_Set_Transform(face_->face, &shear, nullptr);
        }
    }
    // Bold drawn twice one pixel apart sticks out one pixel past the last advance; a sheared
    // italic sticks out by its shear at the top row.
    metrics_.overhang = synthetic_bold_ ? 1 : 0;
    if (synthetic_italic_) metrics_.overhang += (metrics_.height - 1) / kItalicRowsPerPixel;
    metrics_.zero_width = pixels_from_26_6(glyph(U'0').advance);
    int letters = 0;
    for (char32_t c = U'a'; c <= U'z'; ++c) letters += pixels_from_26_6(glyph(c).advance);
    for (char32_t c = U'A'; c <= U'Z'; ++c) letters += pixels_from_26_6(glyph(c).advance);
    metrics_.average_char_width = (letters + 26) / 52;
}

FontFace::~FontFace() = default;

void FontFace::select_bitmap_strike(int height) {
    FT_Face face = face_->face;
    if (face->num_fixed_sizes <= 0) {
        throw FontLoadError("the font file " + substitute_.file + " has no bitmap strikes");
    }
    // Negative heights name the character height, which in this face is the ascent; positive
    // heights name the whole cell. Take the exact strike, else the largest one below, else the
    // smallest, as Windows does with raster fonts.
    auto value_of = [&](int i) {
        FT_Select_Size(face, i);
        return height < 0 ? static_cast<int>(face->size->metrics.ascender >> 6)
                          : static_cast<int>(face->available_sizes[i].height);
    };
    int wanted = height == 0 ? 11 : std::abs(height);
    int best = -1, best_value = 0, smallest = 0, smallest_value = 1 << 30;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        int v = value_of(i);
        if (v <= wanted && (best < 0 || v > best_value)) best = i, best_value = v;
        if (v < smallest_value) smallest = i, smallest_value = v;
    }
    if (best < 0) best = smallest;
    FT_Select_Size(face, best);
    metrics_.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    metrics_.descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internal_leading = metrics_.height - metrics_.ascent;
    // One free row between the baseline and the underline.
    metrics_.underline_offset = std::min(metrics_.ascent + 1, metrics_.height - 1);
    metrics_.underline_thickness = 1;
}

void FontFace::set_scalable_size(int height) {
    FT_Face face = face_->face;
    const FontSubstitute& s = substitute_;
    // Negative heights are the em size; positive ones the cell, from which the em follows.
    int em = height < 0
                 ? -height
                 : static_cast<int>(std::lround(static_cast<double>(height) * s.units_per_em /
                                                (s.ascent_units + s.descent_units)));
    if (height == 0) em = 13;
    em = std::max(em, 1);
    FT_F26Dot6 width = std::lround(em * 64 * s.x_stretch);
    if (FT_Set_Char_Size(face, width, static_cast<FT_F26Dot6>(em) * 64, 72, 72) != 0) {
        throw FontLoadError("the font file " + s.file + " cannot be scaled to " +
                            std::to_string(em) + " pixels");
    }
    metrics_.ascent =
        static_cast<int>(std::lround(static_cast<double>(em) * s.ascent_units / s.units_per_em));
    metrics_.descent =
        static_cast<int>(std::lround(static_cast<double>(em) * s.descent_units / s.units_per_em));
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internal_leading = metrics_.height - em;
    double scale = static_cast<double>(em) / face->units_per_EM;
    int thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
    int below_baseline = static_cast<int>(std::lround(-face->underline_position * scale));
    metrics_.underline_thickness = thickness;
    metrics_.underline_offset = std::min(
        metrics_.ascent + std::max(1, below_baseline - thickness / 2), metrics_.height - thickness);
}

Glyph FontFace::rasterise(char32_t c) const {
    FT_Face face = face_->face;
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(face, c);
    bool bitmap_face = substitute_.kind == FontSubstitute::Kind::BitmapStrikes;
    FT_Int32 flags = bitmap_face ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0 && FT_Load_Glyph(face, 0, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // Unhinted outlines keep their exact advance; bitmaps have whole-pixel ones.
    g.advance = bitmap_face ? slot->advance.x : (slot->linearHoriAdvance >> 10);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& bm = slot->bitmap;
    int width = static_cast<int>(bm.width), rows = static_cast<int>(bm.rows);
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                v = static_cast<std::uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
            }
            coverage[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;

    if (synthetic_italic_ && rows > 0) {
        // Shear: each row moves right by its height above the cell bottom.
        auto shift_of = [&](int y) {
            int cell_row = metrics_.ascent - g.top + y;
            return std::max(0, (metrics_.height - 1 - cell_row) / kItalicRowsPerPixel);
        };
        int extra = shift_of(0);
        std::vector<std::uint8_t> sheared(static_cast<std::size_t>(width + extra) * rows, 0);
        for (int y = 0; y < rows; ++y) {
            int s = shift_of(y);
            for (int x = 0; x < width; ++x) {
                sheared[static_cast<std::size_t>(y) * (width + extra) + x + s] =
                    coverage[static_cast<std::size_t>(y) * width + x];
            }
        }
        width += extra;
        coverage = std::move(sheared);
    }
    if (synthetic_bold_) {
        // Drawn twice, one pixel apart: every glyph is one pixel wider and advances one more.
        std::vector<std::uint8_t> bold(static_cast<std::size_t>(width + 1) * rows, 0);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t v = coverage[static_cast<std::size_t>(y) * width + x];
                auto& a = bold[static_cast<std::size_t>(y) * (width + 1) + x];
                auto& b = bold[static_cast<std::size_t>(y) * (width + 1) + x + 1];
                a = std::max(a, v);
                b = std::max(b, v);
            }
        }
        width += 1;
        coverage = std::move(bold);
        g.advance += 64;
    }
    g.width = width;
    g.rows = rows;
    g.coverage = std::move(coverage);
    return g;
}

const Glyph& FontFace::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.emplace(c, rasterise(c)).first;
    return it->second;
}

int FontFace::layout(std::string_view utf8, std::vector<PlacedGlyph>* placed) const {
    long pen = 0;
    for (char32_t c : base::utf8::decode(utf8)) {
        const Glyph& g = glyph(c);
        if (placed) placed->push_back({pixels_from_26_6(pen), &g});
        pen += g.advance;
    }
    if (pen == 0) return 0;
    return pixels_from_26_6(pen) + metrics_.overhang;
}

int FontFace::advance_width(std::string_view utf8) const {
    long pen = 0;
    for (char32_t c : base::utf8::decode(utf8)) pen += glyph(c).advance;
    return pixels_from_26_6(pen);
}

const FontFace& resolve_font(const Font& font) {
    // Keyed by what changes the glyphs or metrics; the colour is the caller's business.
    using Key = std::tuple<std::string, int, bool, bool>;
    // The library first, so that at exit it outlives the faces in the cache.
    static FT_Library library [[maybe_unused]] = freetype();
    static std::map<Key, std::unique_ptr<FontFace>> cache;
    const FontSubstitute& s = substitute_for(font.name);
    Key key{s.file, font.height, font.style.bold, font.style.italic};
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<FontFace>(font)).first;
    return *it->second;
}

}  // namespace gfx
