/*
 * Provides the shared behaviour of every control: its place in the parent tree, its bounds,
 * inherited font, colour and hint settings, visibility and enabling, and mouse-click detection.
 * Bounds are relative to the parent, and form coordinates come from adding the offsets up the
 * chain. Most changes end in Invalidate, which reaches the top form through ParentForm and marks
 * it dirty. Aligned controls ask their parent to realign after size, visibility or parent changes.
 * Hiding, disabling, removal and destruction tell the form and the application, so they stop
 * holding the control.
 */
#include "ui/control.h"

#include "ui/application.h"
#include "ui/form.h"
#include "ui/win_control.h"

namespace ui {

TFont DefaultFont() {
    return TFont{};
}

// Scales a by m/d, rounding half away from zero through a 64-bit product; d of zero leaves a as
// is. For example, (5,3,2) gives (15+1)/2 = 8, and (-5,3,2) gives (-15-1)/2 = -8.
int ScaleValue(int a, int m, int d) {
    if (d == 0) return a;
    const long long p = static_cast<long long>(a) * m;
    const long long half = (d > 0 ? d : -d) / 2;
    return static_cast<int>(p >= 0 ? (p + half) / d : (p - half) / d);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    // Detaching first takes the control out of its parent's list and the form's records before its
    // memory goes.
    if (parent_) SetParent(nullptr);
    if (auto* app = Application()) app->ControlRemoved(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // The form forgets the control while parent_ still leads to it; once parent_ is cleared,
        // ParentForm no longer finds that form.
        if (TForm* form = ParentForm()) form->ForgetControl(this);
        if (auto* app = Application()) app->ControlRemoved(this);
        parent_->Invalidate();
        parent_->RemoveControl(this);
        if (align_ != alNone) parent_->AlignControls();  // the others take the room back
        parent_ = nullptr;
    }
    if (parent) {
        parent_ = parent;
        parent->InsertControl(this);
        // The new parent may have a different font or colour, so inherited values are refreshed.
        if (parent_font_) ParentFontChanged();
        if (parent_color_) ParentColorChanged();
        if (align_ != alNone) parent->AlignControls();
        Invalidate();
    }
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    // Returns the topmost ancestor only when it is a form, and nullptr for a tree not attached to
    // one.
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Negative sizes are clamped to zero before the comparison, so SetBounds(0,0,-5,10) on a 0x10
    // control at the origin changes nothing.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
    if (parent_ && align_ != alNone) parent_->AlignControls();
    Invalidate();
}

gfx::Point TControl::ClientToForm(gfx::Point p) const {
    // The topmost control's own offset is not added, so form coordinates start at the form's
    // client origin. For example, a button at (10,20) in a panel at (5,5) maps (0,0) to (15,25).
    for (const TControl* c = this; c && c->parent_; c = c->parent_) {
        p.x += c->left_;
        p.y += c->top_;
    }
    return p;
}

gfx::Point TControl::FormToClient(gfx::Point p) const {
    const gfx::Point origin = ClientToForm({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    VisibleChanged();
    // A window's showing is told as its window's events.
    if (platform::a11y::layer() && !dynamic_cast<TForm*>(this)) {
        platform::a11y::notify_state(*this, platform::a11y::State::Visible, visible);
        platform::a11y::notify_state(*this, platform::a11y::State::Showing, Showing());
    }
    if (parent_ && align_ != alNone) parent_->AlignControls();
}

void TControl::VisibleChanged() {
    if (parent_) parent_->Invalidate();
    Invalidate();
    // Once hidden, the control is dropped by the form and the application so neither keeps
    // pointing at it.
    if (!visible_) {
        if (TForm* form = ParentForm()) form->ReleaseControl(this);
        if (auto* app = Application()) app->ControlRemoved(this);
    }
}

void TControl::EnabledChanged() {
    Invalidate();
    if (!enabled_)
        if (TForm* form = ParentForm()) form->ReleaseControl(this);
}

bool TControl::Showing() const {
    // True only when every control up the chain is visible and the top one is a form that is
    // shown.
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
        if (!c->parent_) {
            auto* form = dynamic_cast<const TForm*>(c);
            return form && form->IsShown();
        }
    }
    return false;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
    platform::a11y::notify_state(*this, platform::a11y::State::Enabled, enabled);
}

bool TControl::EnabledInTree() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

const TFont& TControl::Font() const {
    if (parent_font_ && parent_) return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font) {
    // Leaving the parent's font counts as a change even when the values are equal, since what was
    // shown came from the parent.
    const bool changed = parent_font_ || !(font_ == font);
    font_ = font;
    parent_font_ = false;
    if (changed) FontChanged();
}

void TControl::SetFontColor(TColor color) {
    TFont f = Font();
    f.color = color;
    SetFont(f);
}

void TControl::SetParentFont(bool on) {
    if (on == parent_font_) return;
    if (!on) font_ = Font();  // keep showing the same font, now as our own
    parent_font_ = on;
    FontChanged();
}

void TControl::ParentFontChanged() {
    if (parent_font_) FontChanged();
}

TColor TControl::Color() const {
    if (parent_color_ && parent_) return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor color) {
    const bool changed = parent_color_ || color_ != color;
    color_ = color;
    parent_color_ = false;
    if (changed) Invalidate();
}

void TControl::SetParentColor(bool on) {
    if (on == parent_color_) return;
    if (!on) color_ = Color();
    parent_color_ = on;
    Invalidate();
}

void TControl::ParentColorChanged() {
    if (parent_color_) Invalidate();
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    CaptionChanged();
    platform::a11y::notify_name(*this);
    // A status line is named by the text it shows.
    if (parent_ && parent_->accessible_role() == platform::a11y::Role::StatusBar)
        platform::a11y::notify_name(*parent_);
}

TCursor TControl::EffectiveCursor() const {
    // crDefault means no cursor was chosen, so the control's default applies.
    return cursor_ != crDefault ? cursor_ : DefaultCursor();
}

bool TControl::ShowHint() const {
    // Follows the parent for as long as parent_show_hint_ is set; SetShowHint ends that.
    if (parent_show_hint_ && parent_) return parent_->ShowHint();
    return show_hint_;
}

void TControl::SetShowHint(bool on) {
    show_hint_ = on;
    parent_show_hint_ = false;
}

void TControl::Invalidate() {
    if (TForm* form = ParentForm()) form->MarkDirty();
}

void TControl::ScaleBy(int M, int D) {
    const int l = ScaleValue(left_, M, D);
    const int t = ScaleValue(top_, M, D);
    // Width is the difference of the scaled edges, so adjacent controls keep touching. For
    // example, left 10 and width 15 scaled 3/2 give l = 15 and a right edge of 25→38, so w = 23.
    const int w = ScaleValue(left_ + width_, M, D) - l;
    const int h = ScaleValue(top_ + height_, M, D) - t;
    // Only the control's own font is scaled; an inherited one follows the parent.
    if (!parent_font_) {
        font_.height = ScaleValue(font_.height, M, D);
        FontChanged();
    }
    SetBounds(l, t, w, h);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only a single left press arms the click; the press of a double click (ssDouble) does not.
    if (button == mbLeft && !shift.Contains(ssDouble)) clicked_ = true;
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // A click needs an armed press and a release inside the client rectangle; any left release
    // disarms it.
    const bool click = button == mbLeft && clicked_ && ClientRect().contains(x, y);
    if (button == mbLeft) clicked_ = false;
    if (click) Click();
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

}  // namespace ui
