#pragma once

// What a screen reader is told about the program, in terms of no toolkit: every visible part
// describes itself as a node (role, name, states, place, children, relations and the optional
// text, action, table, value and link parts), and tells the accessibility layer of its changes
// through the notify_ functions. While no assistive technology listens there is no layer, and
// each notice costs one test of a pointer. The layer is the ATK bridge of the SDL backend, or a
// recorder in the tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "gfx/geometry.h"

namespace platform::a11y {

enum class Role : std::uint8_t {
    Application,
    Frame,  // a main window
    Dialog,
    Alert,  // a message box
    Panel,
    Filler,  // a part with nothing to say (a bevel)
    Label,
    Entry,  // a one-line text field
    PushButton,
    ToolBar,
    StatusBar,
    Notification,  // an announcement: shown with the text to speak
    Link,
    Table,
    TableCell,
    ColumnHeader,
    ScrollBar,
    Menu,
    MenuItem,
    Separator,
    ToolTip,
};

enum class State : std::uint8_t {
    Active,  // the window has the keyboard
    Enabled,
    Focusable,
    Focused,
    Visible,
    Showing,
    Editable,
    ReadOnly,
    SingleLine,
    Selectable,
    Selected,
    Modal,
    Horizontal,
    Vertical,
    ManagesDescendants,  // its children (the cells) come and go: read them when needed
};

class StateSet {
  public:
    constexpr StateSet() = default;
    constexpr StateSet(std::initializer_list<State> states) {
        for (State s : states) set(s);
    }
    constexpr bool has(State s) const { return (bits_ >> static_cast<int>(s)) & 1u; }
    constexpr StateSet& set(State s, bool on = true) {
        const std::uint32_t bit = 1u << static_cast<int>(s);
        bits_ = on ? bits_ | bit : bits_ & ~bit;
        return *this;
    }
    constexpr std::uint32_t bits() const { return bits_; }
    friend constexpr bool operator==(StateSet, StateSet) = default;

  private:
    std::uint32_t bits_ = 0;
};

// The optional parts of a node, which decide the interfaces a screen reader finds on it.
inline constexpr std::uint32_t kText = 1u << 0;          // read the text, caret, selection
inline constexpr std::uint32_t kEditableText = 1u << 1;  // change the text
inline constexpr std::uint32_t kAction = 1u << 2;
inline constexpr std::uint32_t kTable = 1u << 3;
inline constexpr std::uint32_t kTableCell = 1u << 4;
inline constexpr std::uint32_t kValue = 1u << 5;
inline constexpr std::uint32_t kLink = 1u << 6;
inline constexpr std::uint32_t kWindow = 1u << 7;  // a top-level window (window events)

// What a screen reader asks a node to do. Never done inside the screen reader's call: the
// request is queued as an event and the application's loop does it (a box it opens would
// otherwise run a loop inside the call).
enum class RequestKind : std::uint8_t {
    DoAction,  // first: the action's index
    GrabFocus,
    SetText,       // text
    InsertText,    // text at first
    DeleteText,    // from first to second
    SetCaret,      // first
    SetSelection,  // from first to second
};

struct Request {
    RequestKind kind = RequestKind::DoAction;
    int first = 0;
    int second = 0;
    std::string text;

    friend bool operator==(const Request&, const Request&) = default;
};

// One part of the program as a screen reader sees it. Offsets into texts count characters.
class Node {
  public:
    Node() = default;
    // Tells the layer, which forgets the node; it must not call the node's functions then, since
    // the rest of the object is gone already.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual Role accessible_role() const = 0;
    virtual std::string accessible_name() const = 0;
    virtual std::string accessible_description() const { return {}; }
    virtual StateSet accessible_states() const = 0;
    // Desktop coordinates.
    virtual gfx::Rect accessible_bounds() const = 0;
    virtual Node* accessible_parent() const = 0;
    virtual int accessible_child_count() const { return 0; }
    virtual Node* accessible_child(int index) const { return nullptr; }
    // This node's place among its parent's children, or -1.
    int accessible_index_in_parent() const;
    // Relations: the label that names this node, and the node a label names.
    virtual Node* accessible_labelled_by() const { return nullptr; }
    virtual Node* accessible_label_for() const { return nullptr; }
    // Which of the optional parts below the node has (the k... bits above).
    virtual std::uint32_t accessible_parts() const { return 0; }

    // --- kText ---
    virtual std::u32string accessible_text() const { return {}; }
    virtual int accessible_caret() const { return 0; }
    // The selection as [start, end), start == end when nothing is selected.
    virtual std::pair<int, int> accessible_selection() const { return {0, 0}; }
    virtual gfx::Rect accessible_character_bounds(int offset) const { return {}; }

    // --- kAction ---
    virtual int accessible_action_count() const { return 0; }
    virtual std::string accessible_action_name(int index) const { return {}; }
    // The key that does the action, as "<Alt>z".
    virtual std::string accessible_key_binding(int index) const { return {}; }

    // --- kTable: the data rows and columns ---
    virtual int accessible_rows() const { return 0; }
    virtual int accessible_columns() const { return 0; }
    virtual Node* accessible_cell(int row, int column) const { return nullptr; }
    virtual Node* accessible_column_header(int column) const { return nullptr; }
    virtual bool accessible_row_selected(int row) const { return false; }
    // --- kTableCell ---
    virtual Node* accessible_table() const { return nullptr; }
    virtual int accessible_cell_row() const { return -1; }
    virtual int accessible_cell_column() const { return -1; }

    // --- kValue ---
    virtual double accessible_value() const { return 0; }
    virtual double accessible_minimum() const { return 0; }
    virtual double accessible_maximum() const { return 0; }

    // --- kLink ---
    virtual std::string accessible_uri() const { return {}; }

    // Does what a screen reader asked, from the application's loop. Unknown requests are
    // ignored.
    virtual void accessible_request(const Request& request) {}

    // A number that names the node while it lives, so a queued request can find it (0 is
    // none). Given on first use.
    std::uint64_t accessible_id() const;
    // The living node of a number, or nullptr when it is gone.
    static Node* find(std::uint64_t id);

    // The layer's own data about the node (the bridge's wrapper object).
    void* peer = nullptr;

  private:
    mutable std::uint64_t id_ = 0;
};

enum class WindowEvent : std::uint8_t { Create, Activate, Deactivate, Destroy };

// The accessibility layer: where the notices go while assistive technology listens.
class Layer {
  public:
    virtual ~Layer() = default;

    // The application's node, the root of everything the screen reader reads.
    virtual void set_root(Node* root) = 0;

    virtual void focus(Node& node) = 0;
    virtual void state_changed(Node& node, State state, bool on) = 0;
    virtual void name_changed(Node& node) = 0;
    virtual void text_inserted(Node& node, int offset, std::u32string_view text) = 0;
    virtual void text_removed(Node& node, int offset, std::u32string_view text) = 0;
    virtual void caret_moved(Node& node, int offset) = 0;
    virtual void text_selection_changed(Node& node) = 0;
    // A table's active cell is now `cell`.
    virtual void active_descendant(Node& node, Node& cell) = 0;
    virtual void value_changed(Node& node) = 0;
    // `child` became one of the node's children or stopped being one (a window shown or
    // hidden below the application).
    virtual void children_changed(Node& node, Node& child, bool added) = 0;
    virtual void window(Node& node, WindowEvent event) = 0;
    // Speaks `text` without moving the focus, on behalf of `source`.
    virtual void announce(Node& source, std::string_view text) = 0;
    virtual void destroyed(Node& node) = 0;
};

// The layer in use, or nullptr while no assistive technology listens.
Layer* layer();
// Installs a layer (nullptr removes it); the caller keeps it alive while installed.
void set_layer(Layer* layer);

// Whether notices about a node reach the screen reader: only those about what is on the screen
// (a window being built, a hidden button, say nothing).
bool is_shown(const Node& node);

inline void notify_focus(Node& n) {
    if (Layer* l = layer(); l && is_shown(n)) l->focus(n);
}
inline void notify_state(Node& n, State s, bool on) {
    Layer* l = layer();
    if (!l) return;
    // Showing and hiding are told while the parent is on the screen.
    const bool visibility = s == State::Showing || s == State::Visible;
    const Node* about = visibility ? n.accessible_parent() : &n;
    if (about && is_shown(*about)) l->state_changed(n, s, on);
}
inline void notify_name(Node& n) {
    if (Layer* l = layer(); l && is_shown(n)) l->name_changed(n);
}
inline void notify_value(Node& n) {
    if (Layer* l = layer(); l && is_shown(n)) l->value_changed(n);
}
inline void notify_children(Node& n, Node& child, bool added) {
    if (Layer* l = layer()) l->children_changed(n, child, added);
}
inline void notify_window(Node& n, WindowEvent e) {
    if (Layer* l = layer()) l->window(n, e);
}
inline void notify_active_descendant(Node& n, Node& cell) {
    if (Layer* l = layer(); l && is_shown(n)) l->active_descendant(n, cell);
}
inline void announce(Node& source, std::string_view text) {
    if (Layer* l = layer()) l->announce(source, text);
}

// What changed between two states of a one-line text, told as the removed and the inserted
// text, then the caret and the selection.
struct TextSnapshot {
    std::u32string text;
    int caret = 0;
    int anchor = 0;
};
void notify_text_changes(Node& node, const TextSnapshot& before, const TextSnapshot& after);

// Words for roles and states, as the tests and the dumps write them.
std::string_view role_name(Role role);
std::string_view state_name(State state);

}  // namespace platform::a11y
