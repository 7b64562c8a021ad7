// What every control tells a screen reader by default: its kind's role, its caption as its
// name, its states from its own settings, its place on the desktop, and its parent and
// children as they stand in the control tree.

#include "base/utf8.h"
#include "ui/accelerator.h"
#include "ui/accessible.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/letter_case.h"
#include "ui/win_control.h"

namespace ui {

using platform::a11y::Node;
using platform::a11y::Request;
using platform::a11y::RequestKind;
using platform::a11y::Role;
using platform::a11y::State;
using platform::a11y::StateSet;

Role TControl::accessible_role() const {
    return accessible_role_ ? *accessible_role_ : DefaultAccessibleRole();
}

std::string TControl::accessible_name() const {
    if (!accessible_name_.empty()) return accessible_name_;
    if (!Caption().empty()) return shown_caption(Caption()).text;
    // A picture button is known by its hint, the part before "|".
    return Hint().substr(0, Hint().find('|'));
}

StateSet TControl::accessible_states() const {
    StateSet states;
    if (EnabledInTree()) states.set(State::Enabled);
    if (Visible()) states.set(State::Visible);
    if (Showing()) states.set(State::Showing);
    return states;
}

gfx::Rect TControl::accessible_bounds() const {
    const gfx::Point at = ClientToForm({0, 0});
    gfx::Point origin;
    if (const TForm* form = ParentForm(); form && form->HandleAllocated())
        if (const TApplication* app = Application())
            origin = app->Backend().client_origin(form->Handle());
    return {origin.x + at.x, origin.y + at.y, Width(), Height()};
}

Node* TControl::accessible_parent() const {
    return Parent();
}

std::uint32_t TControl::accessible_parts() const {
    return AccessibleClickable() ? platform::a11y::kAction : 0;
}

int TControl::accessible_action_count() const {
    return AccessibleClickable() ? 1 : 0;
}

std::string TControl::accessible_action_name(int index) const {
    if (!AccessibleClickable() || index != 0) return {};
    return accessible_role() == Role::Link ? "jump" : "click";
}

namespace {

// The first control offered an accelerator letter that takes it by its caption, in the order
// the form offers it: each container's controls without a window first, then the windowed
// ones.
const TControl* AcceleratorTarget(const TControl& control, char32_t letter) {
    if (is_accelerator(letter, control.Caption()) && control.Visible()) return &control;
    const auto* win = dynamic_cast<const TWinControl*>(&control);
    if (!win || !win->Visible()) return nullptr;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < win->ControlCount(); ++i) {
            const TControl* c = win->Controls(i);
            if (c->IsWindowed() != (pass == 1)) continue;
            if (const TControl* found = AcceleratorTarget(*c, letter)) return found;
        }
    return nullptr;
}

}  // namespace

std::string TControl::accessible_key_binding(int index) const {
    if (!AccessibleClickable() || index != 0) return {};
    const auto letter = accelerator_of(Caption());
    if (!letter) return {};
    // Two captions may mark the same letter; the key belongs to the one offered it first.
    const TControl* root = this;
    while (root->Parent()) root = root->Parent();
    if (AcceleratorTarget(*root, *letter) != this) return {};
    return "<Alt>" + base::utf8::encode(std::u32string(1, to_lower(*letter)));
}

void TControl::accessible_request(const Request& request) {
    // A screen reader's click is the user's: only on what the user could click now.
    if (request.kind == RequestKind::DoAction && request.first == 0 && AccessibleClickable() &&
        Showing() && EnabledInTree())
        Click();
}

StateSet TWinControl::accessible_states() const {
    StateSet states = TControl::accessible_states();
    if (AcceptsFocus()) states.set(State::Focusable);
    if (Focused() && ParentForm()->WindowActive()) states.set(State::Focused);
    return states;
}

int TWinControl::accessible_child_count() const {
    return ControlCount();
}

Node* TWinControl::accessible_child(int index) const {
    return index >= 0 && index < ControlCount() ? Controls(index) : nullptr;
}

void TWinControl::accessible_request(const Request& request) {
    if (request.kind == RequestKind::GrabFocus) {
        if (TForm* form = ParentForm(); form && CanFocus())
            form->FocusControl(this, FocusReason::Program);
        return;
    }
    TControl::accessible_request(request);
}

}  // namespace ui
