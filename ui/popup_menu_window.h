#pragma once

#include <memory>
#include <vector>

#include "ui/form.h"
#include "ui/menu_item.h"

namespace ui {

class TPopupMenu;
class MenuItemAccessible;

// The window of an open shortcut menu: a raised frame around the items, one line each, the
// highlighted one in the selection colours, disabled ones embossed. The pointer highlights the
// item under it and a release of a button on an enabled item chooses it; Up and Down move the
// highlight (wrapping round, over disabled items too, never onto separators), Enter chooses it,
// an item's letter chooses it (or moves to the next item with that letter when several share
// it), Esc closes the menu.
class TPopupMenuWindow : public TForm {
  public:
    TPopupMenuWindow(const TPopupMenu& source, std::vector<TMenuItem> items);
    ~TPopupMenuWindow() override;

    const TPopupMenu& Source() const { return source_; }
    const std::vector<TMenuItem>& Items() const { return items_; }
    // The highlighted item, or -1.
    int Highlighted() const { return highlighted_; }
    // Where an item is, in the window's client coordinates.
    gfx::Rect ItemRect(int index) const;
    // Chooses an enabled item as a click on it does (the menu closes, then its command runs).
    void ChooseItem(int index) { Choose(index); }

    // A screen reader finds the items as the menu's children; the highlighted one is focused.
    int accessible_child_count() const override { return static_cast<int>(items_.size()); }
    platform::a11y::Node* accessible_child(int index) const override;

  protected:
    void Paint(gfx::Canvas& canvas) override;
    void DefaultKeyDown(std::uint16_t key, TShiftState shift) override;
    bool DialogChar(char32_t ch) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;

  private:
    void Layout();
    int ItemAt(int x, int y) const;
    void Highlight(int index);
    // The next item that is not a separator, stepping from `from` (wrapping round), or -1.
    int Step(int from, int direction) const;
    // Closes the menu, then runs the item's command.
    void Choose(int index);

    const TPopupMenu& source_;
    std::vector<TMenuItem> items_;
    std::vector<gfx::Rect> rects_;
    int highlighted_ = -1;
    std::vector<std::unique_ptr<MenuItemAccessible>> item_nodes_;
};

}  // namespace ui
