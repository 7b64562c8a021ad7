#pragma once

// The open shortcut menu as text, for tests of the controls that open one.

#include <string>

#include "ui/accelerator.h"
#include "ui/application.h"
#include "ui/popup_menu_window.h"

namespace ui_test {

// The open menu's items: "~" marks a disabled item, "[]" the highlighted one, "|" separates
// the items ("-" is a separator line); "(closed)" when no menu is open.
inline std::string MenuText(const ui::TApplication& app) {
    const auto* menu = dynamic_cast<const ui::TPopupMenuWindow*>(app.MenuForm());
    if (!menu) return "(closed)";
    std::string text;
    for (int i = 0; i < static_cast<int>(menu->Items().size()); ++i) {
        const ui::TMenuItem& item = menu->Items()[static_cast<std::size_t>(i)];
        std::string shown = (item.Enabled ? "" : "~") + ui::shown_caption(item.Caption).text;
        if (i == menu->Highlighted()) shown = "[" + shown + "]";
        text += (text.empty() ? "" : "|") + shown;
    }
    return text;
}

}  // namespace ui_test
