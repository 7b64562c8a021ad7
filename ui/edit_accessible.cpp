// An edit as a screen reader sees it: a single-line text entry named by the label that names it,
// with its text, caret and selection, and every change told as it happens.

#include <algorithm>

#include "base/utf8.h"
#include "ui/edit.h"
#include "ui/label.h"

namespace ui {

using platform::a11y::Node;
using platform::a11y::Request;
using platform::a11y::RequestKind;
using platform::a11y::State;
using platform::a11y::StateSet;

// Starts from the base control's states; Editable or ReadOnly follows CanModifyText, so a subclass
// that overrides it also changes what the screen reader is told.
StateSet TEdit::accessible_states() const {
    StateSet states = TWinControl::accessible_states();
    states.set(State::SingleLine);
    if (CanModifyText())
        states.set(State::Editable);
    else
        states.set(State::ReadOnly);
    return states;
}

// Only siblings under the same parent are searched, in control order; the first TLabel whose
// FocusControl is this edit wins.
Node* TEdit::accessible_labelled_by() const {
    // The label beside the edit that names it (its FocusControl).
    if (!Parent()) return nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(Parent()->Controls(i));
            label && label->FocusControl() == this)
            return label;
    return nullptr;
}

std::string TEdit::accessible_name() const {
    // A label's name takes precedence over the control's own accessible name.
    if (const Node* label = accessible_labelled_by()) return label->accessible_name();
    return TWinControl::accessible_name();
}

std::uint32_t TEdit::accessible_parts() const {
    return platform::a11y::kText | platform::a11y::kEditableText;
}

// The end is exclusive: sel_start 3 with length 4 gives {3, 7}.
std::pair<int, int> TEdit::accessible_selection() const {
    const auto start = static_cast<int>(editor_.sel_start());
    return {start, start + static_cast<int>(editor_.sel_length())};
}

gfx::Rect TEdit::accessible_character_bounds(int offset) const {
    const std::size_t n = editor_.text().size();
    // Offsets outside [0, text size) give an empty rectangle.
    if (offset < 0 || static_cast<std::size_t>(offset) >= n) return {};
    const gfx::Rect box = accessible_bounds();
    const gfx::Rect area = TextArea();
    const auto at = static_cast<std::size_t>(offset);
    const int left = XOfChar(at), right = XOfChar(at + 1);
    // The x position adds the text area's left and subtracts the scrolled-out pixels; the width is
    // the next character's x minus this one's, e.g. XOfChar 14 and 21 give a width of 7.
    return {box.left + area.left - scroll_ + left, box.top + area.top, right - left,
            gfx::text_height(Font())};
}

void TEdit::accessible_request(const Request& request) {
    // A hidden or disabled edit ignores every request, including those the base control would
    // handle.
    if (!Showing() || !EnabledInTree()) return;
    const auto length = static_cast<int>(editor_.text().size());
    // Offsets are forced into [0, length]: with 5 characters, -2 becomes 0 and 9 becomes 5.
    const auto clamp = [length](int offset) {
        return static_cast<std::size_t>(std::clamp(offset, 0, length));
    };
    switch (request.kind) {
        case RequestKind::SetText:
            // As if the user selected everything and typed the text: the same rules apply.
            editor_.select_all();
            if (request.text.empty()) {
                // Clearing asks EditCanModify and counts as a change only when erase_selection
                // reports one.
                if (EditCanModify() && editor_.erase_selection()) UserChanged();
            } else {
                InsertByUser(base::utf8::decode(request.text));
            }
            break;
        case RequestKind::InsertText:
            // The caret goes to the clamped offset with an empty selection, so the insert never
            // replaces existing text.
            editor_.select(clamp(request.first), 0);
            InsertByUser(base::utf8::decode(request.text));
            break;
        case RequestKind::DeleteText: {
            // The two offsets may arrive in either order; an empty range deletes nothing but is
            // still redrawn and reported.
            const std::size_t from = clamp(std::min(request.first, request.second));
            const std::size_t to = clamp(std::max(request.first, request.second));
            if (from == to) break;
            editor_.select(from, to - from);
            if (EditCanModify() && editor_.erase_selection()) UserChanged();
            break;
        }
        case RequestKind::SetCaret:
            // Caret and selection moves never ask EditCanModify, so they also work on a read-only
            // edit.
            editor_.select(clamp(request.first), 0);
            break;
        case RequestKind::SetSelection: {
            const std::size_t from = clamp(std::min(request.first, request.second));
            const std::size_t to = clamp(std::max(request.first, request.second));
            editor_.select(from, to - from);
            break;
        }
        default:
            // Other request kinds go to the base control and skip the redraw and report below.
            TWinControl::accessible_request(request);
            return;
    }
    Invalidate();
    // Sent after every handled kind so the screen reader hears the caret and selection moves as
    // well as text changes.
    ReportChanges();
}

void TEdit::ReportChanges() {
    // With no accessibility layer nothing is compared and reported_ keeps its old snapshot.
    if (!platform::a11y::layer()) return;
    platform::a11y::TextSnapshot now{editor_.text(), static_cast<int>(editor_.caret()),
                                     static_cast<int>(editor_.anchor())};
    // The snapshot holds text, caret and anchor; notify_text_changes sends the differences from
    // the last one, which is then replaced so the next call compares against this state.
    platform::a11y::notify_text_changes(*this, reported_, now);
    reported_ = std::move(now);
}

}  // namespace ui
