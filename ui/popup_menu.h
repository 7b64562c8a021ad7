#pragma once

#include <vector>

#include "gfx/canvas.h"
#include "ui/component.h"
#include "ui/menu_item.h"

namespace ui {

class TForm;

// A shortcut menu: a list of commands shown at a point of the desktop in a window of its own,
// drawn by us. It stays open until a command is chosen (click, Enter or its letter), Esc, a
// click elsewhere or the program losing the focus; the command runs once the menu has closed.
class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    std::vector<TMenuItem> Items;
    // Raised before the menu shows, to bring the items up to date.
    TNotifyEvent OnPopup;

    // Opens the menu with its top-left corner at a desktop point (moved to stay on the desktop)
    // over the form `owner`, whose keyboard it takes while it is open.
    void Popup(gfx::Point at, TForm* owner);
    // Whether this menu is the one open now.
    bool IsOpen() const;
};

}  // namespace ui
