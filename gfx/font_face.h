#pragma once

// One font, resolved and loaded: a FreeType face at one size with our synthetic styles, its
// metrics, and a cache of its rasterised glyphs. Used by the text functions of font.h and by the
// canvas; not thread-safe (the user interface runs on one thread).

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/font.h"
#include "gfx/font_table.h"

namespace gfx {

// A rasterised glyph: coverage 0..255 per pixel, placed relative to the pen on the baseline.
struct Glyph {
    long advance = 0;  // 1/64 pixel, synthetic bold included
    int left = 0;      // first column, right of the pen
    int top = 0;       // first row, above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace {
  public:
    // Loads the substitute file for `font`. Throws FontLoadError naming the file.
    explicit FontFace(const Font& font);
    // Loads `font` from the given substitute instead of the table's.
    FontFace(const Font& font, const FontSubstitute& substitute);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& metrics() const { return metrics_; }

    struct PlacedGlyph {
        int x = 0;  // pen position in pixels from the start of the text
        const Glyph* glyph = nullptr;
    };
    // Lays out one line of UTF-8 text from pen position 0 and returns its extent (advances plus
    // overhang); the glyphs go to `placed` when it is given.
    int layout(std::string_view utf8, std::vector<PlacedGlyph>* placed) const;
    // Width of all advances, without overhang: how far an underline reaches.
    int advance_width(std::string_view utf8) const;

  private:
    const Glyph& glyph(char32_t c) const;
    Glyph rasterise(char32_t c) const;
    void select_bitmap_strike(int height);
    void set_scalable_size(int height);

    struct FaceHandle;
    std::unique_ptr<FaceHandle> face_;
    FontSubstitute substitute_;
    FontMetrics metrics_;
    bool synthetic_bold_ = false;
    bool synthetic_italic_ = false;  // sheared rows (bitmap faces)
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// The loaded face for `font` from the process-wide cache (colour ignored). Throws FontLoadError.
const FontFace& resolve_font(const Font& font);

}  // namespace gfx
