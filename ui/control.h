#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gfx/canvas.h"
#include "gfx/colors.h"
#include "gfx/font.h"
#include "platform/accessible.h"
#include "platform/backend.h"
#include "ui/component.h"
#include "ui/event_types.h"

namespace ui {

using TColor = gfx::Color;
using TFont = gfx::Font;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Pointer shapes. crDefault means the control's own default (an I-beam over edits, else the
// arrow).
enum TCursor : std::uint8_t {
    crDefault,
    crArrow,
    crIBeam,
    crHourGlass,
    crHandPoint,
    crSizeWE,
    crSizeNS,
    crSizeAll,
};

// The window font of the design: "MS Sans Serif", -11, no style, clWindowText.
TFont DefaultFont();

// A visible part of a form: bounds relative to its parent's client area, visibility, enabling,
// alignment, font, colour, pointer, hint, painting and mouse input. Controls without a window of
// their own (labels, bevels, speed buttons) derive from it directly; they are painted on their
// parent's surface below the parent's windowed children, and they catch the clicks that land on
// them. Each control describes itself to a screen reader as an accessible node
// (control_accessible.cpp).
class TControl : public TComponent, public platform::a11y::Node {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // --- place in the tree ---
    TWinControl* Parent() const { return parent_; }
    // Appends the control to the parent's children (design order); nullptr takes it out.
    void SetParent(TWinControl* parent);
    // The form the control is on, or nullptr.
    TForm* ParentForm() const;
    virtual bool IsWindowed() const { return false; }

    // --- bounds (pixels of the parent's client area) ---
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    gfx::Rect BoundsRect() const { return {left_, top_, width_, height_}; }
    gfx::Rect ClientRect() const { return {0, 0, width_, height_}; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    // Position of a point of this control in the form's client area, and back.
    gfx::Point ClientToForm(gfx::Point p) const;
    gfx::Point FormToClient(gfx::Point p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // --- state ---
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so is every parent up to a form that is shown.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and so is every parent.
    bool EnabledInTree() const;

    // --- looks ---
    // The font shown: the control's own, or its parent's while ParentFont is on.
    const TFont& Font() const;
    void SetFont(const TFont& font);  // turns ParentFont off
    void SetFontColor(TColor color);  // turns ParentFont off
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool on);
    // The colour shown: the control's own, or its parent's while ParentColor is on.
    TColor Color() const;
    void SetColor(TColor color);  // turns ParentColor off
    bool ParentColor() const { return parent_color_; }
    void SetParentColor(bool on);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    // The pointer shape over this control, crDefault resolved.
    TCursor EffectiveCursor() const;

    // --- hints ---
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    // Whether this control shows hints: its own setting, or its parent's while ParentShowHint.
    bool ShowHint() const;
    void SetShowHint(bool on);
    bool ParentShowHint() const { return parent_show_hint_; }
    void SetParentShowHint(bool on) { parent_show_hint_ = on; }

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // --- events ---
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Asks for the form to be drawn again.
    void Invalidate();
    // Draws the control into the canvas, whose origin is the control's top-left corner and
    // whose clip is the control's rectangle.
    virtual void PaintControl(gfx::Canvas& canvas) { Paint(canvas); }

    // Offers a typed character (or the letter of Alt+key) as an accelerator; true when this
    // control (or one inside it) took it and acted.
    virtual bool DialogChar(char32_t ch) { return false; }

    // Scales bounds, and the font if it is the control's own, by M/D (rounded).
    virtual void ScaleBy(int M, int D);

    // Acts as if clicked.
    virtual void Click();

    // --- accessibility: what a screen reader is told (control_accessible.cpp) ---
    // The role, when the design gives the control another than its kind's (a panel that is
    // the status line).
    void SetAccessibleRole(platform::a11y::Role role) { accessible_role_ = role; }
    // The name, when the design gives one; else the caption without "&" (or the hint).
    void SetAccessibleName(std::string name) { accessible_name_ = std::move(name); }
    platform::a11y::Role accessible_role() const override;
    std::string accessible_name() const override;
    platform::a11y::StateSet accessible_states() const override;
    gfx::Rect accessible_bounds() const override;
    platform::a11y::Node* accessible_parent() const override;
    std::uint32_t accessible_parts() const override;
    int accessible_action_count() const override;
    std::string accessible_action_name(int index) const override;
    std::string accessible_key_binding(int index) const override;
    void accessible_request(const platform::a11y::Request& request) override;

  protected:
    // The role of the control's kind.
    virtual platform::a11y::Role DefaultAccessibleRole() const {
        return platform::a11y::Role::Filler;
    }
    // Whether a screen reader may click it (buttons, links).
    virtual bool AccessibleClickable() const { return false; }

    virtual void Paint(gfx::Canvas& canvas) {}

    // Mouse input in the control's own coordinates. The base versions raise the events and
    // turn a left press and release on the control into a click.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    // The pointer came over the control or left it.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // The wheel turned over the control (`delta` notches, positive away from the user); true
    // when the control used it, else it goes on to the parent.
    virtual bool MouseWheel(TShiftState shift, int delta) { return false; }
    // The mouse capture was taken away (an error ended the handling of a press).
    virtual void CancelMode() { clicked_ = false; }
    // Whether the second press of a double click is one (false: it is a plain press).
    virtual bool WantsDoubleClicks() const { return true; }
    // Whether the control is found under the pointer at all (disabled controls let the mouse
    // through to their parent).
    virtual bool HitTest(int x, int y) const { return true; }
    virtual TCursor DefaultCursor() const { return crArrow; }

    // Notifications after a property changed.
    virtual void FontChanged() { Invalidate(); }
    virtual void CaptionChanged() { Invalidate(); }
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    virtual void BoundsChanged() {}
    // The parent's font or colour changed; controls that take them follow.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();

  private:
    friend class TWinControl;
    friend class TForm;

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool parent_font_ = true;
    bool parent_color_ = true;
    bool show_hint_ = false;
    bool parent_show_hint_ = true;
    bool clicked_ = false;  // a left press landed on the control and has not been released
    TFont font_ = DefaultFont();
    TColor color_ = gfx::clBtnFace;
    std::string caption_;
    std::string hint_;
    TCursor cursor_ = crDefault;
    int tag_ = 0;
    std::optional<platform::a11y::Role> accessible_role_;
    std::string accessible_name_;
};

// MulDiv as the layout rounds it: a * m / d to the nearest integer.
int ScaleValue(int a, int m, int d);

}  // namespace ui
