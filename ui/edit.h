#pragma once

#include <string>

#include "ui/line_editor.h"
#include "ui/win_control.h"

namespace ui {

class TPopupMenu;

enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };

// A one-line edit with a sunken 2-pixel frame: caret, selection by keyboard and mouse, word
// moves, the clipboard keys (Ctrl+C/X/V, Ctrl+Insert, Shift+Insert, Shift+Delete), one level
// of undo (Ctrl+Z), letter case conversion of whatever enters it, a length limit in characters
// and a text that scrolls sideways when it is longer than the box. Entered by keyboard (or by
// the program) it selects its whole text; a click puts the caret where clicked. A right click,
// the Menu key or Shift+F10 opens the standard shortcut menu of an edit: Undo, Cut, Copy,
// Paste, Delete and Select All, each enabled only when it can act.
class TEdit : public TWinControl {
  public:
    explicit TEdit(TComponent* AOwner);

    // The text as UTF-8.
    std::string Text() const;
    // Replaces the text (converted to the letter case; the length limit applies only to the
    // user's input). Raises OnChange when the text differs.
    void SetText(const std::string& text);

    TEditCharCase CharCase() const { return char_case_; }
    void SetCharCase(TEditCharCase char_case);
    // Longest text the user can type or paste, in characters; 0 is no limit.
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int length) { max_length_ = std::max(length, 0); }
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool on) { read_only_ = on; }
    bool AutoSelect() const { return auto_select_; }
    void SetAutoSelect(bool on) { auto_select_ = on; }
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    bool HideSelection() const { return hide_selection_; }
    void SetHideSelection(bool on);
    // Whether the user changed the text since it was last set (or the mark was cleared).
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    // Selection in characters.
    int SelStart() const { return static_cast<int>(editor_.sel_start()); }
    int SelLength() const { return static_cast<int>(editor_.sel_length()); }
    std::string SelText() const;
    void SetSelStart(int start);
    void SetSelLength(int length);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();

    TNotifyEvent OnChange;

    bool AcceptsTypedChars() const override { return true; }

    // --- accessibility: a single-line text entry, named by its label (edit_accessible.cpp) ---
    platform::a11y::StateSet accessible_states() const override;
    platform::a11y::Node* accessible_labelled_by() const override;
    std::string accessible_name() const override;
    std::uint32_t accessible_parts() const override;
    std::u32string accessible_text() const override { return editor_.text(); }
    int accessible_caret() const override { return static_cast<int>(editor_.caret()); }
    std::pair<int, int> accessible_selection() const override;
    gfx::Rect accessible_character_bounds(int offset) const override;
    void accessible_request(const platform::a11y::Request& request) override;

  protected:
    platform::a11y::Role DefaultAccessibleRole() const override {
        return platform::a11y::Role::Entry;
    }
    // Asked before every change the user makes (typing, Backspace, Delete, cut, paste, undo);
    // the change happens only when it returns true. The base answer is "not read-only".
    virtual bool EditCanModify() { return !read_only_; }
    // Whether a change would be taken if the user made one now, without asking anything: it
    // enables the shortcut menu's Cut, Paste and Delete.
    virtual bool CanModifyText() const { return !read_only_; }
    // The text changed; raises OnChange.
    virtual void Change();

    void Paint(gfx::Canvas& canvas) override;
    void DefaultKeyDown(std::uint16_t key, TShiftState shift) override;
    void DefaultKeyPress(char32_t key) override;
    void DoEnter(FocusReason reason) override;
    void DoExit() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CancelMode() override;
    void FontChanged() override;
    TCursor DefaultCursor() const override { return crIBeam; }

    LineEditor& Editor() { return editor_; }

  private:
    // Opens the shortcut menu with its corner at a point of the edit.
    void ShowShortcutMenu(gfx::Point at);
    std::u32string Converted(std::u32string_view text) const;
    // Replaces the selection with user input, if the edit may change.
    void InsertByUser(std::u32string_view text, bool typed = false);
    // After a user's change: mark modified, notify, redraw.
    void UserChanged();
    // Text area inside the frame, in control coordinates.
    gfx::Rect TextArea() const;
    int XOfChar(std::size_t index) const;
    std::size_t CharAtX(int x) const;
    void ScrollToCaret();
    void AdjustHeight();
    // Tells a screen reader what changed in the text, the caret and the selection since it was
    // last told.
    void ReportChanges();

    LineEditor editor_;
    TEditCharCase char_case_ = ecNormal;
    int max_length_ = 0;
    int scroll_ = 0;  // pixels of text scrolled out on the left
    bool read_only_ = false;
    bool auto_select_ = true;
    bool auto_size_ = true;
    bool hide_selection_ = true;
    bool modified_ = false;
    bool selecting_ = false;                 // the left button is held after a press in the text
    TPopupMenu* shortcut_menu_ = nullptr;    // made when first opened, owned by the edit
    platform::a11y::TextSnapshot reported_;  // as the screen reader was last told
};

}  // namespace ui
