#pragma once

// Points, sizes and rectangles in pixels, shared by drawing and by the window system.

namespace gfx {

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// Left, top, width and height, as the design gives bounds. right() and bottom() are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int x, int y) const {
        return x >= left && x < right() && y >= top && y < bottom();
    }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
    // Grows (positive) or shrinks (negative) every side by `d`.
    Rect inflated(int d) const { return {left - d, top - d, width + 2 * d, height + 2 * d}; }
    // The common part; empty (width or height 0) when they do not overlap.
    Rect intersected(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace gfx
