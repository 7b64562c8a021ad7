#pragma once

#include "ui/control.h"

namespace ui {

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };

// A caption without a window of its own. It sizes itself to its caption (AutoSize), fills its box
// with its colour unless Transparent, breaks its caption into lines (always at line breaks, and
// between words with WordWrap), underlines the letter marked with "&", and catches the clicks
// that land on it: they go to its OnClick, never to the parent.
class TLabel : public TControl {
  public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool ShowAccelChar() const { return show_accel_char_; }
    void SetShowAccelChar(bool on);
    // The control its accelerator letter focuses.
    TWinControl* FocusControl() const { return focus_control_; }
    void SetFocusControl(TWinControl* control) { focus_control_ = control; }

    bool DialogChar(char32_t ch) override;
    void SetBounds(int left, int top, int width, int height) override;

  protected:
    void Paint(gfx::Canvas& canvas) override;
    void FontChanged() override;
    void CaptionChanged() override;

  private:
    // Resizes to the caption when AutoSize is on.
    void AdjustBounds();
    struct Lines;
    // The caption broken into lines for the current width, and the underlined letter.
    Lines LaidOut() const;

    bool auto_size_ = true;
    bool transparent_ = false;
    bool word_wrap_ = false;
    bool show_accel_char_ = true;
    bool adjusting_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    TWinControl* focus_control_ = nullptr;
};

}  // namespace ui
