/*
 * Implements a one-line text edit over a LineEditor that holds the UTF-32 text, the caret, the
 * selection and undo. SetText changes the text for the program: it clears the modified flag and
 * resets the scroll. Typing, pasting, erasing and undo go through EditCanModify and then
 * UserChanged, which sets the modified flag. Each change invalidates, calls ReportChanges and
 * raises OnChange. Keys, mouse presses and the shortcut menu map onto editor moves and the
 * clipboard commands. Painting first scrolls sideways to keep the caret in view, measuring
 * positions with the text width of UTF-8 prefixes.
 */
#include "ui/edit.h"

#include <algorithm>

#include "base/utf8.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/letter_case.h"
#include "ui/popup_menu.h"

namespace ui {

namespace {

// Together with kMargin this makes the text inset of 3 pixels on each side used by TextArea.
constexpr int kFrame = 2;   // the sunken 3-D frame
constexpr int kMargin = 1;  // between the frame and the text
// The height an edit takes over its font's line height: frame, margins and the room Windows
// edits have always left below the text.
constexpr int kHeightOverText = 8;

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetParentColor(false);
    SetColor(gfx::clWindow);
    // The edit starts 121 by 21 pixels.
    SetBounds(0, 0, 121, 21);
}

std::string TEdit::Text() const {
    return base::utf8::encode(editor_.text());
}

// Converts code point by code point, so the length never changes; any other case setting leaves
// the text as it is.
std::u32string TEdit::Converted(std::u32string_view text) const {
    std::u32string out(text);
    if (char_case_ == ecUpperCase)
        for (auto& c : out) c = to_upper(c);
    if (char_case_ == ecLowerCase)
        for (auto& c : out) c = to_lower(c);
    return out;
}

void TEdit::SetText(const std::string& text) {
    std::u32string converted = Converted(base::utf8::decode(text));
    // Text that is already there after conversion changes nothing: no OnChange, and the modified
    // flag stays as it was.
    if (converted == editor_.text()) return;
    editor_.set_text(std::move(converted));
    modified_ = false;
    scroll_ = 0;
    Invalidate();
    ReportChanges();
    Change();
}

void TEdit::SetCharCase(TEditCharCase char_case) {
    if (char_case == char_case_) return;
    char_case_ = char_case;
    std::u32string converted = Converted(editor_.text());
    if (converted == editor_.text()) return;
    // Case conversion keeps the length, so the saved selection still fits the new text and is put
    // back after set_text.
    const std::size_t start = editor_.sel_start(), length = editor_.sel_length();
    editor_.set_text(std::move(converted));
    editor_.select(start, length);
    Invalidate();
    ReportChanges();
    Change();
}

void TEdit::SetAutoSize(bool on) {
    auto_size_ = on;
    AdjustHeight();
}

void TEdit::SetHideSelection(bool on) {
    hide_selection_ = on;
    Invalidate();
}

std::string TEdit::SelText() const {
    return base::utf8::encode(editor_.selected_text());
}

void TEdit::SetSelStart(int start) {
    // A negative start is clamped to 0, and the selection collapses to the caret.
    editor_.select(static_cast<std::size_t>(std::max(start, 0)), 0);
    Invalidate();
    ReportChanges();
}

void TEdit::SetSelLength(int length) {
    // The selection keeps its current start and only its length changes; a negative length becomes
    // 0.
    editor_.select(editor_.sel_start(), static_cast<std::size_t>(std::max(length, 0)));
    Invalidate();
    ReportChanges();
}

void TEdit::SelectAll() {
    editor_.select_all();
    Invalidate();
    ReportChanges();
}

void TEdit::ClearSelection() {
    if (!editor_.has_selection() || !EditCanModify()) return;
    if (editor_.erase_selection()) UserChanged();
}

void TEdit::CopyToClipboard() {
    if (!editor_.has_selection()) return;
    if (auto* app = Application()) app->Backend().set_clipboard_text(SelText());
}

void TEdit::CutToClipboard() {
    if (!editor_.has_selection() || !EditCanModify()) return;
    // The selection is copied before it is erased, so the clipboard gets the text that is removed.
    CopyToClipboard();
    if (editor_.erase_selection()) UserChanged();
}

void TEdit::PasteFromClipboard() {
    auto* app = Application();
    if (!app) return;
    std::string text = app->Backend().clipboard_text();
    // A one-line edit takes the clipboard's first line only, and no control character (as
    // typing gives none): a tab becomes a blank, the others are left out.
    if (auto br = text.find_first_of("\r\n"); br != std::string::npos) text.erase(br);
    // For example, "a\tb\r\nc" pastes as "a b". Bytes at 0x80 and above pass through, so
    // multi-byte UTF-8 characters survive the filter.
    std::string kept;
    for (char c : text) {
        if (c == '\t')
            kept += ' ';
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            kept += c;
    }
    InsertByUser(base::utf8::decode(kept));
}

void TEdit::Undo() {
    // A read-only edit ignores Undo rather than asking to change: undo is no new input, and a
    // data-aware edit would otherwise start an edit to take back typing already saved.
    if (!editor_.can_undo() || read_only_ || !EditCanModify()) return;
    if (editor_.undo()) UserChanged();
}

void TEdit::InsertByUser(std::u32string_view text, bool typed) {
    if (!EditCanModify()) return;
    // Converted to the char case first; the editor gets max_length_ and the typed flag and returns
    // whether anything changed.
    if (editor_.insert(Converted(text), static_cast<std::size_t>(max_length_), typed))
        UserChanged();
}

void TEdit::UserChanged() {
    modified_ = true;
    Invalidate();
    ReportChanges();
    Change();
}

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

void TEdit::DefaultKeyDown(std::uint16_t key, TShiftState shift) {
    using M = LineEditor::Move;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool sh = shift.Contains(ssShift);
    switch (key) {
        case platform::VK_LEFT:
            editor_.move(ctrl ? M::WordLeft : M::Left, sh);
            break;
        case platform::VK_RIGHT:
            editor_.move(ctrl ? M::WordRight : M::Right, sh);
            break;
        case platform::VK_HOME:
            editor_.move(M::Home, sh);
            break;
        case platform::VK_END:
            editor_.move(M::End, sh);
            break;
        case platform::VK_DELETE:
            // Shift+Delete cuts, plain Delete erases forward, and Ctrl+Delete does nothing but
            // still repaints.
            if (sh && !ctrl) {
                CutToClipboard();
            } else if (!sh && !ctrl && EditCanModify() && editor_.erase_forward()) {
                UserChanged();
            }
            break;
        case platform::VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes, like Ctrl+C and Ctrl+V below.
            if (ctrl && !sh) CopyToClipboard();
            if (sh && !ctrl) PasteFromClipboard();
            break;
        case 'C':
            if (ctrl && !sh) CopyToClipboard();
            break;
        case 'X':
            if (ctrl && !sh) CutToClipboard();
            break;
        case 'V':
            if (ctrl && !sh) PasteFromClipboard();
            break;
        case 'Z':
            if (ctrl && !sh) Undo();
            break;
        // The Apps key and Shift+F10 open the menu at the edit's centre and return without the
        // repaint below.
        case platform::VK_APPS:
            if (!ctrl && !sh) ShowShortcutMenu({Width() / 2, Height() / 2});
            return;
        case platform::VK_F10:
            if (sh && !ctrl) ShowShortcutMenu({Width() / 2, Height() / 2});
            return;
        default:
            return;
    }
    // Only the handled keys reach here: a move or selection change must be redrawn and reported.
    Invalidate();
    ReportChanges();
}

void TEdit::DefaultKeyPress(char32_t key) {
    if (key == U'\b') {
        if (EditCanModify() && editor_.erase_backward()) UserChanged();
        return;
    }
    // Backspace was handled above, so every other code below 0x20, and DEL, is dropped.
    if (key < 0x20 || key == 0x7F) return;  // other control characters type nothing
    InsertByUser(std::u32string_view(&key, 1), true);
}

void TEdit::DoEnter(FocusReason reason) {
    // Only focus gained by keyboard or code selects all; a click keeps the caret the click places.
    if (auto_select_ && reason != FocusReason::Mouse) editor_.select_all();
    ReportChanges();
    TWinControl::DoEnter(reason);
}

void TEdit::DoExit() {
    // Leaving the edit ends a drag selection, so a later move without a press does not extend it.
    selecting_ = false;
    TWinControl::DoExit();
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // A double click selects the word under the pointer; a single press places the caret,
        // extends the selection with Shift, and starts drag selection.
        if (shift.Contains(ssDouble)) {
            editor_.select_word_at(CharAtX(x));
        } else {
            editor_.set_caret(CharAtX(x), shift.Contains(ssShift));
            selecting_ = true;
        }
        Invalidate();
        ReportChanges();
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TEdit::MouseMove(TShiftState shift, int x, int y) {
    if (selecting_) {
        // Passing true extends the selection from its anchor to the character under the pointer.
        editor_.set_caret(CharAtX(x), true);
        Invalidate();
        ReportChanges();
    }
    TWinControl::MouseMove(shift, x, y);
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) selecting_ = false;
    TWinControl::MouseUp(button, shift, x, y);
    // The press gave the edit the focus; one that was refused opens no menu either.
    if (button == mbRight && Focused() && ClientRect().contains(x, y)) ShowShortcutMenu({x, y});
}

void TEdit::ShowShortcutMenu(gfx::Point at) {
    TForm* form = ParentForm();
    TApplication* app = Application();
    // The menu is placed from the form's client origin, so it needs a form whose window handle
    // exists.
    if (!form || !app || !form->HandleAllocated()) return;
    // Made on first use with the edit as its owner, then filled again each time it opens, so the
    // enabled states are current.
    if (!shortcut_menu_) shortcut_menu_ = new TPopupMenu(this);
    const bool selected = editor_.has_selection();
    const bool changeable = CanModifyText();
    // With empty text both sides are 0, so Select All is disabled.
    const bool all_selected = editor_.sel_length() == editor_.text().size();
    // Wraps a TEdit command into a menu click handler bound to this edit.
    auto run = [this](void (TEdit::*command)()) {
        return [this, command](TObject*) { (this->*command)(); };
    };
    shortcut_menu_->Items = {
        {"&Undo", editor_.can_undo() && !read_only_, run(&TEdit::Undo)},
        kMenuSeparator,
        {"Cu&t", selected && changeable, run(&TEdit::CutToClipboard)},
        {"&Copy", selected, run(&TEdit::CopyToClipboard)},
        {"&Paste", changeable && !app->Backend().clipboard_text().empty(),
         run(&TEdit::PasteFromClipboard)},
        {"&Delete", selected && changeable, run(&TEdit::ClearSelection)},
        kMenuSeparator,
        {"Select &All", !all_selected, run(&TEdit::SelectAll)},
    };
    const gfx::Point origin = app->Backend().client_origin(form->Handle());
    // The point goes from edit coordinates to form client coordinates, then to the screen by
    // adding the client origin.
    const gfx::Point p = ClientToForm(at);
    shortcut_menu_->Popup({origin.x + p.x, origin.y + p.y}, form);
}

void TEdit::CancelMode() {
    selecting_ = false;
    TWinControl::CancelMode();
}

void TEdit::FontChanged() {
    TWinControl::FontChanged();
    AdjustHeight();
}

void TEdit::AdjustHeight() {
    // For example, a line height of 13 gives a height of 21.
    if (auto_size_) SetHeight(gfx::text_height(Font()) + kHeightOverText);
}

gfx::Rect TEdit::TextArea() const {
    const int inset = kFrame + kMargin;
    // Clamped to 0 so a very small edit gets an empty area, not a negative size.
    return {inset, inset, std::max(Width() - 2 * inset, 0), std::max(Height() - 2 * inset, 0)};
}

int TEdit::XOfChar(std::size_t index) const {
    // Measures the UTF-8 prefix of the first index characters, so the cost grows with the index.
    if (index == 0) return 0;
    const std::u32string& t = editor_.text();
    return gfx::text_width(Font(), base::utf8::encode(std::u32string_view(t).substr(0, index)));
}

std::size_t TEdit::CharAtX(int x) const {
    // The target is in text coordinates: the scroll adds back the part scrolled out on the left.
    const int target = x - TextArea().left + scroll_;
    const std::size_t n = editor_.text().size();
    int previous = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const int edge = XOfChar(i);
        // The caret goes to the nearer edge of the character under the pointer.
        if (target < (previous + edge + 1) / 2) return i - 1;
        previous = edge;
    }
    // A point past the last character puts the caret at the end.
    return n;
}

void TEdit::ScrollToCaret() {
    const gfx::Rect area = TextArea();
    // At least 1 pixel, so a tiny edit still gives usable numbers.
    const int visible = std::max(area.width, 1);
    const int caret_x = XOfChar(editor_.caret());
    const int text_w = XOfChar(editor_.text().size());
    // For example, visible 100, caret_x 150 and scroll 0 give scroll 150-100+1+25 = 76, leaving a
    // quarter width of room beyond the caret.
    if (caret_x - scroll_ > visible - 1) scroll_ = caret_x - visible + 1 + visible / 4;
    // A caret left of the view scrolls back so it stands a quarter width in, but never before the
    // start of the text.
    if (caret_x < scroll_) scroll_ = std::max(0, caret_x - visible / 4);
    // Never leave blank room on the right while text is scrolled out on the left.
    if (scroll_ > 0 && text_w - scroll_ < visible - 1)
        scroll_ = std::max(0, std::min(scroll_, text_w - visible + 1));
}

void TEdit::Paint(gfx::Canvas& canvas) {
    const gfx::Rect inner = canvas.edge(ClientRect(), gfx::Edge::Sunken);
    canvas.fill_rect(inner, Color());
    // Run on every paint, so the scroll always follows the caret before the text is drawn.
    ScrollToCaret();
    const gfx::Rect area = TextArea();
    const std::string text = Text();
    TFont font = Font();
    if (!EnabledInTree()) font.color = gfx::clGrayText;
    canvas.push_clip(inner);
    const int x = area.left - scroll_;
    const int y = area.top;
    const int line = gfx::text_height(font);
    canvas.text_out(x, y, text, font);

    const bool focused = Focused();
    // The selected part is drawn again in highlight colours, clipped to the selection rectangle,
    // over the plain text.
    if (editor_.has_selection() && (focused || !hide_selection_)) {
        const int from = XOfChar(editor_.sel_start());
        const int to = XOfChar(editor_.sel_start() + editor_.sel_length());
        const gfx::Rect sel{x + from, y, to - from, line};
        canvas.push_clip(sel);
        canvas.fill_rect(sel, gfx::clHighlight);
        TFont selected = font;
        selected.color = gfx::clHighlightText;
        canvas.text_out(x, y, text, selected);
        canvas.pop();
    }
    if (focused) {
        const TForm* form = ParentForm();
        // The caret is a one-pixel inverted line, drawn only while the form accepts input.
        if (form && form->AcceptsInput())
            canvas.invert_rect({x + XOfChar(editor_.caret()), y, 1, line});
    }
    canvas.pop();
}

}  // namespace ui
