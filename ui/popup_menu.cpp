#include "ui/popup_menu.h"

#include <algorithm>
#include <memory>

#include "ui/application.h"
#include "ui/popup_menu_window.h"

namespace ui {

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() {
    // The open window's commands belong to this menu's owner, which is going too.
    if (IsOpen()) Application()->CloseMenu();
}

bool TPopupMenu::IsOpen() const {
    const TApplication* app = Application();
    const auto* window = app ? dynamic_cast<const TPopupMenuWindow*>(app->MenuForm()) : nullptr;
    return window && &window->Source() == this;
}

void TPopupMenu::Popup(gfx::Point at, TForm* owner) {
    TApplication* app = Application();
    if (!app) return;
    if (OnPopup) OnPopup(this);
    auto window = std::make_unique<TPopupMenuWindow>(*this, Items);
    // A menu that would stick out of the desktop opens to the left of or above the point.
    const gfx::Rect desk = app->Backend().desktop_bounds();
    const int width = window->Width(), height = window->Height();
    if (at.x + width > desk.right()) at.x -= width;
    if (at.y + height > desk.bottom()) at.y -= height;
    at.x = std::clamp(at.x, desk.left, std::max(desk.left, desk.right() - width));
    at.y = std::clamp(at.y, desk.top, std::max(desk.top, desk.bottom() - height));
    window->CreateHandle();
    app->Backend().move_window(window->Handle(), {at.x, at.y});
    app->OpenMenu(std::move(window), owner);
}

}  // namespace ui
