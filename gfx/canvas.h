#pragma once

// Our own drawing surface: an XRGB32 pixel buffer with an origin offset and a stack of clip
// rectangles, so every control paints in its own coordinates and cannot draw outside itself.
// All coordinates are in the current (pushed) coordinate system; everything is clipped.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/colors.h"
#include "gfx/font.h"
#include "gfx/geometry.h"
#include "gfx/image.h"

namespace gfx {

// The 2-pixel edges of windowed controls. Outer/inner name the ring; raised is lit top-left.
enum class Edge : std::uint8_t {
    RaisedOuter,  // cl3DLight top-left, cl3DDkShadow bottom-right
    RaisedInner,  // clBtnHighlight top-left, clBtnShadow bottom-right
    SunkenOuter,  // clBtnShadow top-left, clBtnHighlight bottom-right
    SunkenInner,  // cl3DDkShadow top-left, cl3DLight bottom-right
    Raised,       // RaisedOuter around RaisedInner: raised 3-D boxes
    Sunken,       // SunkenOuter around SunkenInner: edits and grids
    Etched,       // SunkenOuter around RaisedInner
    Bump,         // RaisedOuter around SunkenInner
    // Push buttons: the top-left colours of the two rings swap, so the brightest (raised) or
    // darkest (sunken) line is outermost.
    RaisedSoft,  // clBtnHighlight/cl3DDkShadow around cl3DLight/clBtnShadow
    SunkenSoft,  // cl3DDkShadow/clBtnHighlight around clBtnShadow/cl3DLight
};

// Direction of a one-colour-per-side bevel.
enum class BevelCut : std::uint8_t { Raised, Lowered };

class Canvas {
  public:
    Canvas(int width, int height, Color fill = clBtnFace);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    PixelView view() const { return image_.view(); }
    // Changes the size; the content is refilled with `fill` and the coordinate stack reset.
    void resize(int width, int height, Color fill = clBtnFace);

    // --- coordinates and clipping ---
    // Enters a child area: the origin moves to the area's top-left corner and the clip is cut
    // down to the area. Undo with pop().
    void push(const Rect& area);
    // Cuts the clip down to `clip` without moving the origin. Undo with pop().
    void push_clip(const Rect& clip);
    void pop();
    // Current origin in buffer coordinates, and the clip in current coordinates.
    Point origin() const { return state_.origin; }
    Rect clip_rect() const;

    // Pushes on construction, pops on destruction.
    class Scope {
      public:
        Scope(Canvas& canvas, const Rect& area) : canvas_(canvas) { canvas_.push(area); }
        ~Scope() { canvas_.pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Canvas& canvas_;
    };

    // --- pixels and lines ---
    void set_pixel(int x, int y, Color color);
    // The pixel at (x, y) in current coordinates, clip ignored; nullopt outside the buffer.
    std::optional<Color> pixel(int x, int y) const;
    void fill_rect(const Rect& rect, Color color);
    // Inverts the colours of a rectangle (carets, drag lines); twice restores it.
    void invert_rect(const Rect& rect);
    // Lines of `length` pixels starting at (x, y), going right or down.
    void hline(int x, int y, int length, Color color);
    void vline(int x, int y, int length, Color color);
    // A straight line from `from` to `to`, `to` itself not drawn (so lines can be chained).
    void line(Point from, Point to, Color color);
    // A 1-pixel outline just inside `rect`.
    void frame_rect(const Rect& rect, Color color);

    // --- 3-D frames ---
    // `width` nested 1-pixel rings just inside `rect`: top and left in `top_left`, bottom and right
    // in `bottom_right` (each ring's top-right and bottom-left corner pixels belong to the
    // bottom-right colour). Returns the rectangle inside the frame.
    Rect frame_3d(const Rect& rect, Color top_left, Color bottom_right, int width = 1);
    // frame_3d in clBtnHighlight/clBtnShadow: panels' and bevels' frames.
    Rect bevel(const Rect& rect, BevelCut cut, int width = 1);
    // A 2-pixel (or 1 for the single rings) edge; returns the rectangle inside it.
    Rect edge(const Rect& rect, Edge edge);
    // The dotted focus rectangle: inverts every other pixel of the outline just inside `rect`,
    // so drawing it twice removes it.
    void focus_rect(const Rect& rect);

    // --- pictures and text ---
    // Copies `image` (or its `source` part) with its top-left at (x, y); pixels equal to
    // `transparent` are skipped.
    void draw_image(int x, int y, const Image& image, std::optional<Color> transparent = {});
    void draw_image(int x, int y, const Image& image, const Rect& source,
                    std::optional<Color> transparent);
    // Draws a text line with the top of its cell at y and its left at x, in font.color, leaving
    // the background as it is. Throws FontLoadError.
    void text_out(int x, int y, std::string_view utf8, const Font& font);
    // Draws a text line clipped to `box`; with a background the whole box is filled first.
    void text_rect(const Rect& box, int x, int y, std::string_view utf8, const Font& font,
                   std::optional<Color> background = {});

    // --- moving pixels ---
    // Moves the pixels of `area` by (dx, dy), clipped to `area` and the clip; the part that
    // comes into view keeps its old pixels for the caller to repaint.
    void scroll(const Rect& area, int dx, int dy);
    // Copies the pixels of `source` to `dest` (top-left); overlapping areas are handled.
    void copy_rect(const Rect& source, Point dest);

  private:
    struct State {
        Point origin;
        Rect clip;  // buffer coordinates
    };
    // Clip in buffer coordinates intersected with `r` given in current coordinates.
    Rect clipped(const Rect& r) const;
    void put(int bx, int by, Color color) { image_.set(bx, by, color); }
    // Moves the pixels that land in `dest` (buffer coordinates, source inside the buffer) by
    // (dx, dy).
    void move_pixels(const Rect& dest, int dx, int dy);

    Image image_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace gfx
