#pragma once

#include "platform/accessible.h"

namespace ui {

class TPopupMenuWindow;

// One item of an open shortcut menu as a screen reader sees it: a menu item named by its
// caption (or a separator), selected while highlighted, with a click that chooses it.
class MenuItemAccessible : public platform::a11y::Node {
  public:
    MenuItemAccessible(TPopupMenuWindow& menu, int index) : menu_(menu), index_(index) {}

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

  private:
    TPopupMenuWindow& menu_;
    int index_;
};

}  // namespace ui
