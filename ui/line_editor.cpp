/*
 * Edits one line of UTF-32 text with a caret and an anchor; the selection runs between them in
 * either direction. Moves and selections clamp positions into the text. Each edit first saves the
 * text, caret and anchor as one undo step, except consecutive typed characters with no selection,
 * which extend the step opened by the first of them. undo swaps the saved state with the current
 * one, so a second undo brings the edit back.
 */
#include "ui/line_editor.h"

#include <algorithm>

namespace ui {

namespace {

// Words are separated by blanks, as the edits' standard word breaking has it.
bool is_blank(char32_t c) {
    // Only space and tab separate words; any other character counts as part of a word.
    return c == U' ' || c == U'\t';
}

}  // namespace

void LineEditor::set_text(std::u32string text) {
    text_ = std::move(text);
    // The old undo state belongs to a different text, so it is dropped and the caret goes to the
    // start.
    caret_ = anchor_ = 0;
    has_undo_ = false;
    typing_ = false;
}

void LineEditor::select(std::size_t start, std::size_t length) {
    typing_ = false;
    start = std::min(start, text_.size());
    // For a 5-character text, select(3, 10) shrinks the length to 2 and puts the caret at 5.
    length = std::min(length, text_.size() - start);
    anchor_ = start;
    caret_ = start + length;
}

void LineEditor::set_caret(std::size_t position, bool extend) {
    typing_ = false;
    caret_ = std::min(position, text_.size());
    // With extend the anchor stays, so the selection grows or shrinks from where it began.
    if (!extend) anchor_ = caret_;
}

// Skips the blanks before `from`, then the word before them. In "ab  cd", going left from 4 ends
// at 0.
std::size_t LineEditor::word_left(std::size_t from) const {
    while (from > 0 && is_blank(text_[from - 1])) --from;
    while (from > 0 && !is_blank(text_[from - 1])) --from;
    return from;
}

// Skips the rest of the word, then the blanks after it. In "ab  cd", going right from 0 ends at 4.
std::size_t LineEditor::word_right(std::size_t from) const {
    const std::size_t n = text_.size();
    while (from < n && !is_blank(text_[from])) ++from;
    while (from < n && is_blank(text_[from])) ++from;
    return from;
}

void LineEditor::move(Move how, bool extend) {
    std::size_t to = caret_;
    switch (how) {
        case Move::Left:
            // Without Shift an arrow first collapses a selection to its near end.
            if (!extend && has_selection()) {
                to = sel_start();
            } else if (to > 0) {
                --to;
            }
            break;
        case Move::Right:
            if (!extend && has_selection()) {
                // This is the far end of the selection, whichever way it was made.
                to = sel_start() + sel_length();
            } else if (to < text_.size()) {
                ++to;
            }
            break;
        case Move::Home:
            to = 0;
            break;
        case Move::End:
            to = text_.size();
            break;
        case Move::WordLeft:
            to = word_left(caret_);
            break;
        case Move::WordRight:
            to = word_right(caret_);
            break;
    }
    // set_caret also ends a typing run, so the next typed character opens a new undo step.
    set_caret(to, extend);
}

void LineEditor::select_word_at(std::size_t position) {
    const std::size_t n = text_.size();
    if (n == 0) return;
    // A position at or past the end selects the word that holds the last character.
    position = std::min(position, n - 1);
    const bool blank = is_blank(text_[position]);
    std::size_t start = position, end = position;
    while (start > 0 && is_blank(text_[start - 1]) == blank) --start;
    while (end < n && is_blank(text_[end]) == blank) ++end;
    // A word is selected with the blanks that follow it.
    if (!blank)
        while (end < n && is_blank(text_[end])) ++end;
    select(start, end - start);
}

// Saves the text, caret and anchor for undo, and ends any typing run.
void LineEditor::remember() {
    undo_ = {text_, caret_, anchor_};
    has_undo_ = true;
    typing_ = false;
}

bool LineEditor::insert(std::u32string_view s, std::size_t max_length, bool typed) {
    // Counts the characters that remain once the selection is replaced.
    const std::size_t kept = text_.size() - sel_length();
    if (max_length > 0) {
        // With max_length 10, an 8-character text and 2 characters selected, room is 4, so
        // "abcdef" is cut to "abcd".
        const std::size_t room = max_length > kept ? max_length - kept : 0;
        s = s.substr(0, std::min(room, s.size()));
        if (s.empty()) return false;  // full: the selection stays too
    }
    // With nothing to insert and nothing selected, the text does not change and no undo step is
    // saved.
    if (s.empty() && !has_selection()) return false;
    // A typed character that continues a run leaves the saved state alone, so one undo removes the
    // whole run.
    if (!(typed && typing_ && !has_selection())) remember();
    const std::size_t start = sel_start();
    text_.replace(start, sel_length(), s);
    caret_ = anchor_ = start + s.size();
    typing_ = typed;
    return true;
}

bool LineEditor::erase_selection() {
    if (!has_selection()) return false;
    // Replaces the selection with nothing, with no length limit.
    return insert({}, 0);
}

bool LineEditor::erase_backward() {
    if (has_selection()) return erase_selection();
    if (caret_ == 0) return false;
    remember();
    text_.erase(caret_ - 1, 1);
    // The anchor follows the caret, so no selection remains after the deletion.
    anchor_ = --caret_;
    return true;
}

bool LineEditor::erase_forward() {
    if (has_selection()) return erase_selection();
    if (caret_ >= text_.size()) return false;
    remember();
    text_.erase(caret_, 1);
    anchor_ = caret_;
    return true;
}

bool LineEditor::undo() {
    if (!has_undo_) return false;
    typing_ = false;
    // The current state becomes the undo state, so undoing twice brings back the edit.
    State current{text_, caret_, anchor_};
    text_ = std::move(undo_.text);
    caret_ = undo_.caret;
    anchor_ = undo_.anchor;
    undo_ = std::move(current);
    return true;
}

}  // namespace ui
