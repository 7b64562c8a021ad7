#pragma once

// The component layer's side of accessibility: the application as the root a screen reader
// starts from, the announcement of a status, and the parts of controls that are not controls
// themselves (the text of a message box, the items of a menu), each a small node.

#include <string>
#include <vector>

#include "platform/accessible.h"

namespace ui {

class TApplication;
class TControl;

// The application: its windows that are shown, and the hint while one shows.
class ApplicationAccessible : public platform::a11y::Node {
  public:
    explicit ApplicationAccessible(TApplication& app) : app_(app) {}

    platform::a11y::Role accessible_role() const override {
        return platform::a11y::Role::Application;
    }
    std::string accessible_name() const override;
    platform::a11y::StateSet accessible_states() const override;
    gfx::Rect accessible_bounds() const override { return {}; }
    platform::a11y::Node* accessible_parent() const override { return nullptr; }
    int accessible_child_count() const override;
    platform::a11y::Node* accessible_child(int index) const override;

  private:
    std::vector<platform::a11y::Node*> Children() const;

    TApplication& app_;
};

// A text shown by a control that is not a control of its own (the text of a message box), as
// a label inside it.
class TextAccessible : public platform::a11y::Node {
  public:
    TextAccessible(const TControl& owner, std::string text, gfx::Rect bounds)
        : owner_(owner), text_(std::move(text)), bounds_(bounds) {}

    platform::a11y::Role accessible_role() const override { return platform::a11y::Role::Label; }
    std::string accessible_name() const override { return text_; }
    platform::a11y::StateSet accessible_states() const override;
    gfx::Rect accessible_bounds() const override;
    platform::a11y::Node* accessible_parent() const override;
    std::uint32_t accessible_parts() const override { return platform::a11y::kText; }
    std::u32string accessible_text() const override;

  private:
    const TControl& owner_;
    std::string text_;
    gfx::Rect bounds_;  // in the owner's client coordinates
};

// Has a screen reader speak `text` now on behalf of `source` (a status that changed out of the
// focus), when one listens.
void Announce(TControl& source, const std::string& text);

}  // namespace ui
