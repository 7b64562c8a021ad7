/*
 * Draws the message box icons into their 32-pixel square with plain canvas calls. Disc and
 * CentredSymbol are helpers, and DrawMessageIcon combines them at fixed offsets for each kind of
 * icon.
 */
#include "ui/message_icons.h"

#include <cmath>

#include "gfx/font.h"

namespace ui {

namespace {

// A filled disc, scanline by scanline, with a one-pixel outline.
void Disc(gfx::Canvas& canvas, int cx, int cy, int r, gfx::Color fill, gfx::Color outline) {
    for (int dy = -r; dy <= r; ++dy) {
        // Each scanline's half-width is rounded to the nearest pixel: with r = 14, dy = 0 gives a
        // 29-pixel span and dy = ±14 a single pixel.
        const int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - dy * dy)) + 0.5);
        canvas.hline(cx - half, cy + dy, 2 * half + 1, outline);
        // The fill, one pixel smaller in radius, is drawn over the outline row, so one outline
        // pixel stays at each end and the rows at dy = ±r are all outline.
        const int inner_r = r - 1;
        if (std::abs(dy) <= inner_r) {
            const int ih =
                static_cast<int>(std::sqrt(static_cast<double>(inner_r * inner_r - dy * dy)) + 0.5);
            canvas.hline(cx - ih, cy + dy, 2 * ih + 1, fill);
        }
    }
}

void CentredSymbol(gfx::Canvas& canvas, int x, int y, int w, int h, const char* symbol,
                   gfx::Color color) {
    gfx::Font font;
    font.name = "Arial Black";
    font.height = -20;
    font.style.bold = true;
    font.color = color;
    // The symbol is measured in its own font so that it is centred in the box.
    const int tx = x + (w - gfx::text_width(font, symbol)) / 2;
    const int ty = y + (h - gfx::text_height(font, symbol)) / 2;
    canvas.text_out(tx, ty, symbol, font);
}

}  // namespace

void DrawMessageIcon(gfx::Canvas& canvas, int x, int y, MessageIcon icon) {
    const int s = kMessageIconSize;
    switch (icon) {
        case MessageIcon::None:
            return;
        case MessageIcon::Error: {
            // The centre (15, 15) and radius 14 keep the disc within pixels 1 to 29 of the square.
            Disc(canvas, x + 15, y + 15, 14, gfx::clRed, gfx::clMaroon);
            // A white cross, three pixels thick.
            for (int i = -7; i <= 7; ++i)
                for (int t = -1; t <= 1; ++t) {
                    // Each step draws one pixel on each diagonal, and t shifts it sideways by one
                    // so that the strokes are three pixels wide.
                    canvas.set_pixel(x + 15 + i + t, y + 15 + i, gfx::clWhite);
                    canvas.set_pixel(x + 15 + i + t, y + 15 - i, gfx::clWhite);
                }
            return;
        }
        case MessageIcon::Warning: {
            // A yellow triangle standing on its base.
            for (int row = 0; row < 28; ++row) {
                // The half-width grows by one every second row: row 0 spans 3 pixels, row 27 spans
                // 29.
                const int half = row / 2 + 1;
                canvas.hline(x + 15 - half, y + 2 + row, 2 * half + 1, gfx::clBlack);
                // The yellow is inset one pixel on each side, and the top two rows and the last
                // row stay black, which outlines the triangle.
                if (row > 1 && row < 27)
                    canvas.hline(x + 16 - half, y + 2 + row, 2 * half - 1, gfx::clYellow);
            }
            // The box is moved down 4 pixels so that the "!" sits in the wider lower part of the
            // triangle.
            CentredSymbol(canvas, x, y + 4, s, s - 4, "!", gfx::clBlack);
            return;
        }
        case MessageIcon::Question:
        case MessageIcon::Information:
            Disc(canvas, x + 15, y + 14, 13, gfx::clWhite, gfx::clBlack);
            // The bubble's tail.
            for (int i = 0; i < 4; ++i) canvas.hline(x + 7 + i, y + 26 + i, 4 - i, gfx::clBlack);
            CentredSymbol(canvas, x, y, s, s - 4, icon == MessageIcon::Question ? "?" : "i",
                          gfx::clBlue);
            return;
    }
}

}  // namespace ui
