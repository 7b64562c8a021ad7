#pragma once

// Colours by the names the window's design uses. One fixed palette for the system colours: the
// classic "Windows Standard" scheme of Windows 95/98, the look the design was made in; a Linux
// desktop theme has no say, so the window looks the same everywhere.

#include <cstdint>

namespace gfx {

// 0x00RRGGBB, as our XRGB32 pixels hold it.
using Color = std::uint32_t;

constexpr Color rgb(int r, int g, int b) {
    return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) |
           static_cast<Color>(b & 0xFF);
}
constexpr int red_of(Color c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int green_of(Color c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blue_of(Color c) {
    return static_cast<int>(c & 0xFF);
}

// Fixed colours.
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clMaroon = 0x800000;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clOlive = 0x808000;
inline constexpr Color clNavy = 0x000080;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clTeal = 0x008080;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clRed = 0xFF0000;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clYellow = 0xFFFF00;
inline constexpr Color clBlue = 0x0000FF;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clAqua = 0x00FFFF;
inline constexpr Color clWhite = 0xFFFFFF;

// System colours of the "Windows Standard" scheme.
inline constexpr Color clBtnFace = 0xC0C0C0;        // face of buttons, panels, dialogs
inline constexpr Color clBtnShadow = 0x808080;      // shadow edge of 3-D frames
inline constexpr Color clBtnHighlight = 0xFFFFFF;   // lit edge of 3-D frames
inline constexpr Color cl3DDkShadow = 0x000000;     // outer shadow of 2-pixel frames
inline constexpr Color cl3DLight = 0xC0C0C0;        // inner light of 2-pixel frames
inline constexpr Color clBtnText = 0x000000;        // captions of buttons
inline constexpr Color clWindow = 0xFFFFFF;         // background of edits and lists
inline constexpr Color clWindowText = 0x000000;     // text in windows
inline constexpr Color clHighlight = 0x000080;      // selection background
inline constexpr Color clHighlightText = 0xFFFFFF;  // selected text
inline constexpr Color clGrayText = 0x808080;       // disabled text
inline constexpr Color clInfoBk = 0xFFFFE1;         // hint window background
inline constexpr Color clInfoText = 0x000000;       // hint window text
inline constexpr Color clActiveCaption = 0x000080;  // caption bar of the active window
inline constexpr Color clCaptionText = 0xFFFFFF;    // caption text of the active window
inline constexpr Color clWindowFrame = 0x000000;    // thin window frames

}  // namespace gfx
