/*
 * Keeps a windowed control's two child lists: controls_ in insertion order for painting, hit
 * testing and accelerators, and tab_list_ with only the windowed children, in tab order. A tab
 * order set before a parent exists is parked and applied on insertion, and focus changes go
 * through the parent form. AlignControls lays out the aligned children and runs again after every
 * resize or scaling.
 */
#include "ui/win_control.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/errors.h"
#include "ui/form.h"

namespace ui {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Whatever refers to a control inside this one lets go now, while the tree still shows
    // what is inside.
    if (TForm* form = ParentForm()) form->ForgetControl(this);
    if (auto* app = Application()) app->ControlRemoved(this);
    // Children still here belong to an owner that destroys them later; they must not reach
    // back into this half-destroyed parent.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    tab_list_.clear();
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        tab_list_.push_back(win);
        // A TabOrder set before the control had a parent is re-applied now that the control is in
        // the list.
        if (win->pending_tab_order_ >= 0) {
            const int order = win->pending_tab_order_;
            win->pending_tab_order_ = -1;
            win->SetTabOrder(order);
        }
    }
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tab_list_.erase(std::remove(tab_list_.begin(), tab_list_.end(), control), tab_list_.end());
}

int TWinControl::TabOrder() const {
    // Without a parent this is the parked value, -1 when none was set.
    if (!Parent()) return pending_tab_order_;
    const auto& list = Parent()->tab_list_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    // Example: with tabs [A, B, C], C.SetTabOrder(0) removes C and inserts it at 0, giving [C, A,
    // B]; order 9 clamps to the end.
    if (order < 0) order = 0;
    if (!Parent()) {
        pending_tab_order_ = order;
        return;
    }
    auto& list = Parent()->tab_list_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const auto place = std::min<std::size_t>(static_cast<std::size_t>(order), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), this);
}

bool TWinControl::CanFocus() const {
    return AcceptsFocus() && Showing() && EnabledInTree();
}

bool TWinControl::Focused() const {
    const TForm* form = ParentForm();
    return form && form->IsShown() && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TForm* form = ParentForm();
    if (!form) throw EInvalidOperation("Control has no parent window");
    // On a form not yet shown the control is only recorded as active, without the CanFocus check
    // or an error.
    if (!form->IsShown()) {
        form->SetActiveControl(this);
        return;
    }
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    form->FocusControl(this, FocusReason::Program);
}

bool TWinControl::FocusFromPress() {
    if (Focused()) return true;
    TForm* form = ParentForm();
    if (!form || !CanFocus()) return false;
    // True only when the focus has also ended on this control.
    return form->FocusControl(this, FocusReason::Mouse) && Focused();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    // Pre-order: a child is followed by its own windowed descendants before its next sibling, e.g.
    // [A, A1, A2, B].
    for (TWinControl* c : tab_list_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

void TWinControl::AlignControls() {
    // Guards against re-entry while children are being placed.
    if (aligning_) return;
    aligning_ = true;
    gfx::Rect r = AlignRect();
    auto place = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible()) list.push_back(c);
        // Among controls of one alignment, the one nearer the edge it clings to goes first.
        std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
            switch (align) {
                case alTop:
                    return a->Top() < b->Top();
                case alBottom:
                    // Larger bottom edge first, so the lowest control takes the bottom edge;
                    // likewise the largest right edge for alRight.
                    return a->Top() + a->Height() > b->Top() + b->Height();
                case alLeft:
                    return a->Left() < b->Left();
                case alRight:
                    return a->Left() + a->Width() > b->Left() + b->Width();
                default:
                    return false;
            }
        });
        for (TControl* c : list) {
            switch (align) {
                case alTop:
                    c->SetBounds(r.left, r.top, r.width, c->Height());
                    // Each edge control shrinks the free rect: with AlignRect 200 by 100 and a top
                    // control 20 high, it gets (0, 0, 200, 20) and later controls share top 20,
                    // height 80.
                    r.top += c->Height();
                    r.height -= c->Height();
                    break;
                case alBottom:
                    c->SetBounds(r.left, r.bottom() - c->Height(), r.width, c->Height());
                    r.height -= c->Height();
                    break;
                case alLeft:
                    c->SetBounds(r.left, r.top, c->Width(), r.height);
                    r.left += c->Width();
                    r.width -= c->Width();
                    break;
                case alRight:
                    c->SetBounds(r.right() - c->Width(), r.top, c->Width(), r.height);
                    r.width -= c->Width();
                    break;
                case alClient:
                    // Every client control gets the same remaining rect, since it is not reduced
                    // here.
                    c->SetBounds(r.left, r.top, r.width, r.height);
                    break;
                case alNone:
                    break;
            }
            // Clamped so controls beyond a full rect get zero, not negative, sizes.
            r.width = std::max(r.width, 0);
            r.height = std::max(r.height, 0);
        }
    };
    // Edge order decides the corners: top and bottom span the full width, left and right fit
    // between them, and client fills what remains.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    aligning_ = false;
    Invalidate();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    // A move alone keeps the children's layout.
    if (resized) AlignControls();
}

void TWinControl::PaintControl(gfx::Canvas& canvas) {
    Paint(canvas);
    // Controls without a window are drawn on this surface; windowed children lie above them.
    for (int pass = 0; pass < 2; ++pass) {
        for (TControl* c : controls_) {
            if (c->IsWindowed() != (pass == 1) || !c->Visible()) continue;
            // The scope limits the child's drawing to its bounds.
            gfx::Canvas::Scope scope(canvas, c->BoundsRect());
            c->PaintControl(canvas);
        }
    }
}

bool TWinControl::DialogChar(char32_t ch) {
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            TControl* c = controls_[i];
            // Invisible and disabled children are offered the character too; each decides, and the
            // first to take it ends the search.
            if (c->IsWindowed() != (pass == 1)) continue;
            if (c->DialogChar(ch)) return true;
        }
    }
    return false;
}

TControl* TWinControl::ControlAtPos(gfx::Point p, bool allow_disabled) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool windowed = pass == 0;  // windowed children lie on top
        // Reverse order so a later child, drawn over earlier ones, wins at a shared point.
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
            TControl* c = *it;
            if (c->IsWindowed() != windowed || !c->Visible()) continue;
            if (!c->Enabled() && !allow_disabled) continue;
            if (!c->BoundsRect().contains(p.x, p.y)) continue;
            const gfx::Point local{p.x - c->Left(), p.y - c->Top()};
            // HitTest lets a control decline a point inside its bounds.
            if (!c->HitTest(local.x, local.y)) continue;
            // Recurses with the point in the child's coordinates; the child returns itself when
            // none of its children is there.
            if (windowed) return static_cast<TWinControl*>(c)->ControlAtPos(local, allow_disabled);
            return c;
        }
    }
    return this;
}

void TWinControl::ScaleBy(int M, int D) {
    TControl::ScaleBy(M, D);
    for (TControl* c : controls_) c->ScaleBy(M, D);
    // Realigns with the scaled sizes after all children are scaled.
    AlignControls();
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter(FocusReason) {
    Invalidate();
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    Invalidate();
    if (OnExit) OnExit(this);
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Passed to every child; windowed children act on it only when ParentFont is set.
    for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::ParentFontChanged() {
    if (ParentFont()) FontChanged();
}

void TWinControl::ParentColorChanged() {
    TControl::ParentColorChanged();
    // Passed on only when this control follows its parent's colour, so a control with its own
    // colour shields its children.
    if (ParentColor())
        for (TControl* c : controls_) c->ParentColorChanged();
}

}  // namespace ui
