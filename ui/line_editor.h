#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The editing state of a one-line edit, apart from any drawing: the text as characters, the
// caret and the selection anchor (the selection runs between them), and one level of undo as
// single-line edits have always had (a second undo redoes).
class LineEditor {
  public:
    enum class Move { Left, Right, Home, End, WordLeft, WordRight };

    const std::u32string& text() const { return text_; }
    // Replaces the whole text; the caret goes to the start, nothing is selected, undo is lost.
    void set_text(std::u32string text);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t sel_start() const { return std::min(caret_, anchor_); }
    std::size_t sel_length() const {
        return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_;
    }
    bool has_selection() const { return caret_ != anchor_; }
    std::u32string selected_text() const { return text_.substr(sel_start(), sel_length()); }

    // Selects `length` characters from `start` (both cut to the text); the caret ends the
    // selection.
    void select(std::size_t start, std::size_t length);
    void select_all() { select(0, text_.size()); }
    // Moves the caret; with `extend` the anchor stays, so the selection grows or shrinks.
    void move(Move how, bool extend);
    void set_caret(std::size_t position, bool extend);
    // Selects the word (or the run of blanks) at a position, as a double click does.
    void select_word_at(std::size_t position);

    // Edits; each returns whether the text changed. Inserting replaces the selection and keeps
    // the text within `max_length` characters (0: no limit), taking as much of `s` as fits.
    // Characters typed one after another (`typed`) are undone together.
    bool insert(std::u32string_view s, std::size_t max_length = 0, bool typed = false);
    bool erase_backward();  // Backspace: the selection, or the character before the caret
    bool erase_forward();   // Delete: the selection, or the character after the caret
    bool erase_selection();
    bool undo();
    bool can_undo() const { return has_undo_; }

  private:
    struct State {
        std::u32string text;
        std::size_t caret = 0, anchor = 0;
    };
    void remember();
    std::size_t word_left(std::size_t from) const;
    std::size_t word_right(std::size_t from) const;

    std::u32string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    State undo_;
    bool has_undo_ = false;
    bool typing_ = false;  // the last change was typing, and the caret has not moved since
};

}  // namespace ui
