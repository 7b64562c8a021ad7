/*
 * Draws into one owned Image through a current state of origin and clip, both in buffer
 * coordinates. push and push_clip save that state and narrow the clip; pop brings the saved one
 * back, so every push needs a matching pop. Drawing calls take coordinates relative to the origin,
 * add the origin, and keep only what falls inside the clip. Because the first clip is the whole
 * image and every later one is intersected with it, clipped areas always lie inside the buffer.
 * scroll and copy_rect share move_pixels, and text_out blends glyph coverage into the pixels
 * already there.
 */
#include "gfx/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "gfx/font_face.h"

namespace gfx {

namespace {

// Mixes each channel by coverage out of 255, rounded: under 0, over 255 and coverage 128 give 0 +
// (32640 + 127) / 255 = 128.
Color blend(Color under, Color over, int coverage) {
    if (coverage >= 255) return over;
    if (coverage <= 0) return under;
    auto mix = [&](int a, int b) { return a + ((b - a) * coverage + 127) / 255; };
    return rgb(mix(red_of(under), red_of(over)), mix(green_of(under), green_of(over)),
               mix(blue_of(under), blue_of(over)));
}

}  // namespace

Canvas::Canvas(int width, int height, Color fill) {
    resize(width, height, fill);
}

void Canvas::resize(int width, int height, Color fill) {
    image_ = Image(width, height, fill);
    // The origin goes back to the corner and the clip to the whole new image; dropping the saved
    // states means pushes made before a resize can no longer be popped.
    state_ = {{0, 0}, {0, 0, image_.width, image_.height}};
    saved_.clear();
}

void Canvas::push(const Rect& area) {
    saved_.push_back(state_);
    // The clip is computed with the old origin before the origin moves, and intersecting with the
    // old clip means a nested area can never widen what the outer one allowed.
    state_.clip = clipped(area);
    state_.origin = {state_.origin.x + area.left, state_.origin.y + area.top};
}

void Canvas::push_clip(const Rect& clip) {
    saved_.push_back(state_);
    state_.clip = clipped(clip);
}

void Canvas::pop() {
    if (saved_.empty()) throw std::logic_error("Canvas::pop without a matching push");
    state_ = saved_.back();
    saved_.pop_back();
}

// Gives the clip back in the caller's coordinates by taking the origin off again.
Rect Canvas::clip_rect() const {
    return state_.clip.offset(-state_.origin.x, -state_.origin.y);
}

Rect Canvas::clipped(const Rect& r) const {
    return r.offset(state_.origin.x, state_.origin.y).intersected(state_.clip);
}

void Canvas::set_pixel(int x, int y, Color color) {
    int bx = x + state_.origin.x, by = y + state_.origin.y;
    if (state_.clip.contains(bx, by)) put(bx, by, color);
}

std::optional<Color> Canvas::pixel(int x, int y) const {
    int bx = x + state_.origin.x, by = y + state_.origin.y;
    // Checks against the image, not the clip, so pixels outside the clip can still be read.
    if (bx < 0 || by < 0 || bx >= image_.width || by >= image_.height) return std::nullopt;
    return image_.at(bx, by);
}

void Canvas::fill_rect(const Rect& rect, Color color) {
    Rect r = clipped(rect);
    for (int y = r.top; y < r.bottom(); ++y) {
        // Writes the buffer directly: r is already clipped, and the clip lies inside the image, so
        // the row offset stays in range.
        std::fill_n(image_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image_.width + r.left,
                    r.width, color);
    }
}

void Canvas::invert_rect(const Rect& rect) {
    Rect r = clipped(rect);
    for (int y = r.top; y < r.bottom(); ++y) {
        // XOR with 0xFFFFFF flips the colour bits, so inverting the same rectangle twice restores
        // it.
        for (int x = r.left; x < r.right(); ++x) put(x, y, image_.at(x, y) ^ 0xFFFFFF);
    }
}

void Canvas::hline(int x, int y, int length, Color color) {
    fill_rect({x, y, length, 1}, color);
}

void Canvas::vline(int x, int y, int length, Color color) {
    fill_rect({x, y, 1, length}, color);
}

void Canvas::line(Point from, Point to, Color color) {
    int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
    int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    Point p = from;
    // The loop stops on reaching `to` without drawing it, and from == to draws nothing; (0,0) to
    // (3,1) sets (0,0), (1,0) and (2,1).
    while (p != to) {
        set_pixel(p.x, p.y, color);
        int e2 = 2 * error;
        if (e2 >= dy) error += dy, p.x += sx;
        if (e2 <= dx) error += dx, p.y += sy;
    }
}

void Canvas::frame_rect(const Rect& rect, Color color) {
    if (rect.empty()) return;
    hline(rect.left, rect.top, rect.width, color);
    hline(rect.left, rect.bottom() - 1, rect.width, color);
    vline(rect.left, rect.top, rect.height, color);
    vline(rect.right() - 1, rect.top, rect.height, color);
}

Rect Canvas::frame_3d(const Rect& rect, Color top_left, Color bottom_right, int width) {
    Rect r = rect;
    for (int i = 0; i < width && !r.empty(); ++i) {
        // The light lines stop one pixel short, so the dark bottom and right lines own both far
        // corners.
        hline(r.left, r.top, r.width - 1, top_left);
        vline(r.left, r.top, r.height - 1, top_left);
        vline(r.right() - 1, r.top, r.height, bottom_right);
        hline(r.left, r.bottom() - 1, r.width, bottom_right);
        // Each ring moves one pixel inward; the rectangle returned is what lies inside all the
        // rings.
        r = r.inflated(-1);
    }
    return r;
}

Rect Canvas::bevel(const Rect& rect, BevelCut cut, int width) {
    return cut == BevelCut::Raised ? frame_3d(rect, clBtnHighlight, clBtnShadow, width)
                                   : frame_3d(rect, clBtnShadow, clBtnHighlight, width);
}

Rect Canvas::edge(const Rect& rect, Edge kind) {
    auto raised_outer = [&](const Rect& r) { return frame_3d(r, cl3DLight, cl3DDkShadow); };
    auto raised_inner = [&](const Rect& r) { return frame_3d(r, clBtnHighlight, clBtnShadow); };
    auto sunken_outer = [&](const Rect& r) { return frame_3d(r, clBtnShadow, clBtnHighlight); };
    auto sunken_inner = [&](const Rect& r) { return frame_3d(r, cl3DDkShadow, cl3DLight); };
    switch (kind) {
        case Edge::RaisedOuter:
            return raised_outer(rect);
        case Edge::RaisedInner:
            return raised_inner(rect);
        case Edge::SunkenOuter:
            return sunken_outer(rect);
        case Edge::SunkenInner:
            return sunken_inner(rect);
        case Edge::Raised:
            // Two-ring edges draw the outer ring first and the inner one in the rectangle it
            // leaves.
            return raised_inner(raised_outer(rect));
        case Edge::Sunken:
            return sunken_inner(sunken_outer(rect));
        case Edge::Etched:
            return raised_inner(sunken_outer(rect));
        case Edge::Bump:
            return sunken_inner(raised_outer(rect));
        case Edge::RaisedSoft:
            return frame_3d(frame_3d(rect, clBtnHighlight, cl3DDkShadow), cl3DLight, clBtnShadow);
        case Edge::SunkenSoft:
            return frame_3d(frame_3d(rect, cl3DDkShadow, clBtnHighlight), clBtnShadow, cl3DLight);
    }
    return rect;
}

void Canvas::focus_rect(const Rect& rect) {
    if (rect.empty()) return;
    // Every other pixel by buffer position, so neighbouring rectangles' dots line up; each
    // outline pixel is visited once, so a second call restores the picture exactly.
    auto dot = [&](int x, int y) {
        int bx = x + state_.origin.x, by = y + state_.origin.y;
        if (((bx + by) & 1) == 0 && state_.clip.contains(bx, by))
            put(bx, by, image_.at(bx, by) ^ 0xFFFFFF);
    };
    for (int x = rect.left; x < rect.right(); ++x) {
        dot(x, rect.top);
        // The height and width checks keep a one-pixel-thick rectangle from having its dots
        // flipped twice, which would undo them.
        if (rect.height > 1) dot(x, rect.bottom() - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom() - 1; ++y) {
        dot(rect.left, y);
        if (rect.width > 1) dot(rect.right() - 1, y);
    }
}

void Canvas::draw_image(int x, int y, const Image& image, std::optional<Color> transparent) {
    draw_image(x, y, image, {0, 0, image.width, image.height}, transparent);
}

void Canvas::draw_image(int x, int y, const Image& image, const Rect& source,
                        std::optional<Color> transparent) {
    // Trims the source to the image; dest then shifts by as much as the source's left or top was
    // cut, so x = 10 with source.left = -2 starts drawing at 12.
    Rect src = source.intersected({0, 0, image.width, image.height});
    // Keep the part of the destination that lines up with the usable source.
    Rect dest =
        clipped({x + (src.left - source.left), y + (src.top - source.top), src.width, src.height});
    // ox and oy map a buffer position back to an image pixel: image x is bx - ox.
    int ox = x + state_.origin.x - source.left, oy = y + state_.origin.y - source.top;
    for (int by = dest.top; by < dest.bottom(); ++by) {
        for (int bx = dest.left; bx < dest.right(); ++bx) {
            Color c = image.at(bx - ox, by - oy);
            if (transparent && c == *transparent) continue;
            put(bx, by, c);
        }
    }
}

void Canvas::text_out(int x, int y, std::string_view utf8, const Font& font) {
    const FontFace& face = resolve_font(font);
    std::vector<FontFace::PlacedGlyph> placed;
    face.layout(utf8, &placed);
    // Glyphs sit on the baseline, one ascent below y; each glyph's top is its bearing above that
    // baseline.
    int baseline = y + face.metrics().ascent;
    const Rect& clip = state_.clip;
    for (const auto& p : placed) {
        const Glyph& g = *p.glyph;
        int left = x + p.x + g.left + state_.origin.x;
        int top = baseline - g.top + state_.origin.y;
        Rect area = Rect{left, top, g.width, g.rows}.intersected(clip);
        for (int by = area.top; by < area.bottom(); ++by) {
            const std::uint8_t* row =
                g.coverage.data() + static_cast<std::size_t>(by - top) * g.width;
            for (int bx = area.left; bx < area.right(); ++bx) {
                int coverage = row[bx - left];
                if (coverage) put(bx, by, blend(image_.at(bx, by), font.color, coverage));
            }
        }
    }
    if (font.style.underline && !placed.empty()) {
        const FontMetrics& m = face.metrics();
        // The underline goes through fill_rect in caller coordinates, as wide as the whole
        // string's advance.
        fill_rect({x, y + m.underline_offset, face.advance_width(utf8), m.underline_thickness},
                  font.color);
    }
}

void Canvas::text_rect(const Rect& box, int x, int y, std::string_view utf8, const Font& font,
                       std::optional<Color> background) {
    // Only the clip changes, so x and y use the same coordinates as box, and both background and
    // text stop at its edges.
    push_clip(box);
    if (background) fill_rect(box, *background);
    text_out(x, y, utf8, font);
    pop();
}

void Canvas::scroll(const Rect& area, int dx, int dy) {
    Rect r = clipped(area);
    // Only pixels whose source lies inside the area move; the rest keep theirs.
    Rect moved = r.intersected(r.offset(dx, dy));
    if (moved.empty()) return;
    move_pixels(moved, dx, dy);
}

void Canvas::copy_rect(const Rect& source, Point dest) {
    int dx = dest.x - source.left, dy = dest.y - source.top;
    Rect buffer{0, 0, image_.width, image_.height};
    // The source is trimmed to the buffer, not the clip, so pixels outside the clip can be copied
    // in; only the destination is clipped.
    Rect from = source.offset(state_.origin.x, state_.origin.y).intersected(buffer);
    Rect to = from.offset(dx, dy).intersected(state_.clip);
    if (to.empty()) return;
    move_pixels(to, dx, dy);
}

void Canvas::move_pixels(const Rect& dest, int dx, int dy) {
    // Rows go in the order that reads each source row before it is overwritten; each row
    // passes through a buffer, so overlap within a row is harmless.
    std::vector<Color> line(static_cast<std::size_t>(dest.width));
    auto move_row = [&](int y) {
        const Color* src = image_.pixels.data() +
                           static_cast<std::ptrdiff_t>(y - dy) * image_.width + dest.left - dx;
        std::copy(src, src + dest.width, line.begin());
        std::copy(
            line.begin(), line.end(),
            image_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image_.width + dest.left);
    };
    // When dy > 0 the source rows lie above, so going bottom-up reads each source row before a
    // lower destination row overwrites it.
    if (dy > 0) {
        for (int y = dest.bottom() - 1; y >= dest.top; --y) move_row(y);
    } else {
        for (int y = dest.top; y < dest.bottom(); ++y) move_row(y);
    }
}

}  // namespace gfx
