/*
 * Answers a screen reader's questions about one item of an open menu window. It reads that
 * window's items, item rectangles and highlight by index, holding nothing but the window reference
 * and the index.
 */
#include "ui/popup_menu_accessible.h"

#include "base/utf8.h"
#include "ui/accelerator.h"
#include "ui/letter_case.h"
#include "ui/popup_menu_window.h"

namespace ui {

using platform::a11y::Role;
using platform::a11y::State;
using platform::a11y::StateSet;

Role MenuItemAccessible::accessible_role() const {
    return menu_.Items()[index_].IsSeparator() ? Role::Separator : Role::MenuItem;
}

std::string MenuItemAccessible::accessible_name() const {
    const TMenuItem& item = menu_.Items()[index_];
    return item.IsSeparator() ? std::string() : shown_caption(item.Caption).text;
}

// A separator is only visible and showing; every other item is also selectable and focusable,
// enabled when its item is, and selected and focused while highlighted.
StateSet MenuItemAccessible::accessible_states() const {
    StateSet states{State::Visible};
    if (menu_.Showing()) states.set(State::Showing);
    const TMenuItem& item = menu_.Items()[index_];
    if (item.IsSeparator()) return states;
    if (item.Enabled) states.set(State::Enabled);
    states.set(State::Selectable).set(State::Focusable);
    if (menu_.Highlighted() == index_) states.set(State::Selected).set(State::Focused);
    return states;
}

// ItemRect is relative to the menu's client area, so it is offset by the menu's own accessible
// bounds.
gfx::Rect MenuItemAccessible::accessible_bounds() const {
    const gfx::Rect menu = menu_.accessible_bounds();
    const gfx::Rect r = menu_.ItemRect(index_);
    return {menu.left + r.left, menu.top + r.top, r.width, r.height};
}

platform::a11y::Node* MenuItemAccessible::accessible_parent() const {
    return &menu_;
}

std::uint32_t MenuItemAccessible::accessible_parts() const {
    return menu_.Items()[index_].IsSeparator() ? 0 : platform::a11y::kAction;
}

int MenuItemAccessible::accessible_action_count() const {
    return menu_.Items()[index_].IsSeparator() ? 0 : 1;
}

std::string MenuItemAccessible::accessible_action_name(int index) const {
    // Only action 0 of an item that is not a separator is named.
    return index == 0 && accessible_action_count() == 1 ? "click" : "";
}

std::string MenuItemAccessible::accessible_key_binding(int index) const {
    const auto letter = accelerator_of(menu_.Items()[index_].Caption);
    if (index != 0 || !letter) return {};
    // The binding is the caption's accelerator letter in lower case, as UTF-8; any other index, or
    // a caption without a letter, has none.
    return base::utf8::encode(std::u32string(1, to_lower(*letter)));
}

void MenuItemAccessible::accessible_request(const platform::a11y::Request& request) {
    // Only action 0, and only while the menu shows, chooses the item through the window.
    if (request.kind == platform::a11y::RequestKind::DoAction && request.first == 0 &&
        menu_.Showing())
        menu_.ChooseItem(index_);
}

}  // namespace ui
