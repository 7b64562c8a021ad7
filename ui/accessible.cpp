/*
 * Implements the component layer's accessibility nodes: the application node lists the shown forms
 * plus the hint window while visible, and a text node is a label placed inside its owning control.
 * Announce hands a spoken status to the platform layer.
 */
#include "ui/accessible.h"

#include "base/utf8.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"

namespace ui {

using platform::a11y::Node;
using platform::a11y::State;
using platform::a11y::StateSet;

std::string ApplicationAccessible::accessible_name() const {
    return app_.Title();
}

StateSet ApplicationAccessible::accessible_states() const {
    return {State::Enabled, State::Visible, State::Showing};
}

// Rebuilt on every call, so the count and each index follow the forms as they show and hide.
std::vector<Node*> ApplicationAccessible::Children() const {
    std::vector<Node*> children;
    for (TForm* form : app_.Forms())
        if (form->IsShown()) children.push_back(form);
    if (Node* hint = app_.HintAccessible()) children.push_back(hint);
    return children;
}

int ApplicationAccessible::accessible_child_count() const {
    return static_cast<int>(Children().size());
}

Node* ApplicationAccessible::accessible_child(int index) const {
    const std::vector<Node*> children = Children();
    return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : nullptr;
}

StateSet TextAccessible::accessible_states() const {
    StateSet states{State::Enabled, State::Visible};
    if (owner_.Showing()) states.set(State::Showing);
    return states;
}

gfx::Rect TextAccessible::accessible_bounds() const {
    const gfx::Rect owner = owner_.accessible_bounds();
    // Offsets the text's rectangle by the owner's position, e.g. owner at (100,50) and text at
    // (8,12) gives (108,62), keeping the text's size.
    return {owner.left + bounds_.left, owner.top + bounds_.top, bounds_.width, bounds_.height};
}

Node* TextAccessible::accessible_parent() const {
    return const_cast<TControl*>(&owner_);
}

std::u32string TextAccessible::accessible_text() const {
    return base::utf8::decode(text_);
}

void Announce(TControl& source, const std::string& text) {
    platform::a11y::announce(source, text);
}

}  // namespace ui
