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

    // --- accessibility: a label names its FocusControl; a label that opens a web page is a
    // link to it ---
    void SetLinkAddress(std::string uri) { link_address_ = std::move(uri); }
    const std::string& LinkAddress() const { return link_address_; }
    platform::a11y::Node* accessible_label_for() const override;
    std::uint32_t accessible_parts() const override;
    std::u32string accessible_text() const override;
    std::string accessible_uri() const override { return link_address_; }
    std::string accessible_description() const override { return link_address_; }

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return link_address_.empty() ? platform::a11y::Role::Label : platform::a11y::Role::Link;
    }
    bool AccessibleClickable() const override { return !link_address_.empty(); }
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
    std::string link_address_;
};

}  // namespace ui
