/*
 * Implements the menu window. Layout stacks the item rectangles once in the constructor, and
 * ItemRect, ItemAt and Paint read them. One highlighted index (-1 for none) is moved by keys,
 * letters and the mouse through Highlight. Choose closes the menu through the application before
 * it runs the item's command. One accessible node per item is made after the layout, indexed like
 * the items.
 */
#include "ui/popup_menu_window.h"

#include <algorithm>

#include "gfx/caption_draw.h"
#include "ui/accelerator.h"
#include "ui/application.h"
#include "ui/popup_menu_accessible.h"

namespace ui {

namespace {

constexpr int kFrame = 3;         // the raised 2-pixel edge and a pixel of face inside it
constexpr int kTextLeft = 17;     // room for a check mark left of the captions
constexpr int kTextRight = 17;    // and for a submenu arrow right of them
constexpr int kItemOverText = 4;  // an item's height over its text height
constexpr int kSeparatorHeight = 8;

}  // namespace

TPopupMenuWindow::TPopupMenuWindow(const TPopupMenu& source, std::vector<TMenuItem> items)
    : TForm(nullptr, platform::WindowKind::Menu), source_(source), items_(std::move(items)) {
    Layout();
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        item_nodes_.push_back(std::make_unique<MenuItemAccessible>(*this, i));
}

TPopupMenuWindow::~TPopupMenuWindow() = default;

platform::a11y::Node* TPopupMenuWindow::accessible_child(int index) const {
    return index >= 0 && index < static_cast<int>(item_nodes_.size()) ? item_nodes_[index].get()
                                                                      : nullptr;
}

void TPopupMenuWindow::Layout() {
    const TFont& font = Font();
    // A 16-pixel font gives 20-pixel items.
    const int item_height = gfx::text_height(font) + kItemOverText;
    int widest = 0;
    for (const TMenuItem& item : items_)
        if (!item.IsSeparator())
            widest = std::max(widest, gfx::text_width(font, shown_caption(item.Caption).text));
    // A widest caption of 100 pixels gives 6 + 17 + 100 + 17 = 140.
    const int width = 2 * kFrame + kTextLeft + widest + kTextRight;
    rects_.clear();
    int y = kFrame;
    for (const TMenuItem& item : items_) {
        const int h = item.IsSeparator() ? kSeparatorHeight : item_height;
        // Each rectangle spans the full width inside the frame, and separators are 8 pixels high.
        rects_.push_back({kFrame, y, width - 2 * kFrame, h});
        y += h;
    }
    // The client height is the bottom of the last item plus the lower frame.
    SetClientSize(width, y + kFrame);
}

gfx::Rect TPopupMenuWindow::ItemRect(int index) const {
    // Out-of-range indexes, including -1, give an empty rectangle.
    if (index < 0 || index >= static_cast<int>(rects_.size())) return {};
    return rects_[static_cast<std::size_t>(index)];
}

int TPopupMenuWindow::ItemAt(int x, int y) const {
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i)
        if (!items_[static_cast<std::size_t>(i)].IsSeparator() && ItemRect(i).contains(x, y))
            return i;
    return -1;
}

void TPopupMenuWindow::Highlight(int index) {
    // Repeated moves within one item repaint and notify nothing.
    if (index == highlighted_) return;
    highlighted_ = index;
    Invalidate();
    // The keyboard stays with the owner form; the highlighted item is where a screen reader
    // looks.
    if (index >= 0 && index < static_cast<int>(item_nodes_.size()))
        platform::a11y::notify_focus(*item_nodes_[index]);
}

int TPopupMenuWindow::Step(int from, int direction) const {
    const int n = static_cast<int>(items_.size());
    if (n == 0) return -1;
    // From nothing highlighted, Down starts at the first item and Up at the last.
    int i = from < 0 ? (direction > 0 ? -1 : n) : from;
    for (int k = 0; k < n; ++k) {
        // Wraps both ways: from 0 with -1 it goes to n-1. After n steps over nothing but
        // separators the result is -1.
        i = ((i + direction) % n + n) % n;
        if (!items_[static_cast<std::size_t>(i)].IsSeparator()) return i;
    }
    return -1;
}

void TPopupMenuWindow::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    const TMenuItem& item = items_[static_cast<std::size_t>(index)];
    // -1, out-of-range indexes, separators and disabled items choose nothing.
    if (item.IsSeparator() || !item.Enabled) return;
    // The command runs with the menu gone, as the commands of a menu always have; the window
    // itself lives on until this event is handled.
    const TNotifyEvent command = item.OnClick;
    if (TApplication* app = Application()) app->CloseMenu();
    if (command) command(this);
}

void TPopupMenuWindow::DefaultKeyDown(std::uint16_t key, TShiftState shift) {
    switch (key) {
        case platform::VK_DOWN:
            Highlight(Step(highlighted_, 1));
            break;
        case platform::VK_UP:
            Highlight(Step(highlighted_, -1));
            break;
        case platform::VK_HOME:
            // Home and End step from nothing, reaching the first or last item that is not a
            // separator.
            Highlight(Step(-1, 1));
            break;
        case platform::VK_END:
            Highlight(Step(-1, -1));
            break;
        case platform::VK_RETURN:
            Choose(highlighted_);
            break;
        case platform::VK_ESCAPE:
        case platform::VK_F10:
            if (TApplication* app = Application()) app->CloseMenu();
            break;
        default:
            break;
    }
}

bool TPopupMenuWindow::DialogChar(char32_t ch) {
    std::vector<int> matches;
    // Matches are collected in ascending order, which upper_bound below needs.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (is_accelerator(ch, items_[static_cast<std::size_t>(i)].Caption)) matches.push_back(i);
    if (matches.empty()) return false;
    if (matches.size() == 1) {
        Highlight(matches[0]);
        // A letter that only one item has chooses it at once; if that item is disabled, it is only
        // highlighted.
        Choose(matches[0]);
        return true;
    }
    // Several items share the letter: each press moves on to the next of them.
    const auto next = std::upper_bound(matches.begin(), matches.end(), highlighted_);
    Highlight(next == matches.end() ? matches.front() : *next);
    return true;
}

void TPopupMenuWindow::MouseMove(TShiftState shift, int x, int y) {
    Highlight(ItemAt(x, y));
    TForm::MouseMove(shift, x, y);
}

void TPopupMenuWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TForm::MouseUp(button, shift, x, y);
    // A release of either button chooses the item under it; over a separator or outside the items,
    // ItemAt gives -1 and nothing happens.
    if (button == mbLeft || button == mbRight) Choose(ItemAt(x, y));
}

void TPopupMenuWindow::MouseLeave() {
    // Leaving the window clears the highlight, so no item stays lit.
    Highlight(-1);
}

void TPopupMenuWindow::Paint(gfx::Canvas& canvas) {
    canvas.fill_rect(ClientRect(), gfx::clBtnFace);
    canvas.edge(ClientRect(), gfx::Edge::Raised);
    const TFont& font = Font();
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const TMenuItem& item = items_[static_cast<std::size_t>(i)];
        const gfx::Rect r = ItemRect(i);
        if (item.IsSeparator()) {
            // An etched line across the middle.
            const int y = r.top + r.height / 2 - 1;
            canvas.hline(r.left + 1, y, r.width - 2, gfx::clBtnShadow);
            canvas.hline(r.left + 1, y + 1, r.width - 2, gfx::clBtnHighlight);
            continue;
        }
        const bool lit = i == highlighted_;
        if (lit) canvas.fill_rect(r, gfx::clHighlight);
        const ShownCaption caption = shown_caption(item.Caption);
        const int x = r.left + kTextLeft;
        const int y = r.top + (r.height - gfx::text_height(font)) / 2;
        TFont ink = font;
        // A disabled item that is not lit gets the disabled drawing; a lit disabled item is drawn
        // in gray text on the highlight.
        if (!item.Enabled && !lit) {
            gfx::DrawDisabledCaptionText(canvas, x, y, caption.text, caption.underlined, font);
            continue;
        }
        ink.color = !item.Enabled ? gfx::clGrayText
                    : lit         ? gfx::clHighlightText
                                  : gfx::clWindowText;
        gfx::DrawCaptionText(canvas, x, y, caption.text, caption.underlined, ink);
    }
}

}  // namespace ui
