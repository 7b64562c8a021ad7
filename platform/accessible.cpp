/*
 * Holds the process-wide accessibility state: the installed layer, and a map from lazily given
 * numbers to living nodes, which lets queued requests find their node. Nodes enter the map on
 * their first accessible_id call. They leave it in their destructor, after the layer has been
 * told. The file also derives removal, insertion, caret and selection notices from two snapshots
 * of a one-line text, and gives the words for roles and states.
 */
#include "platform/accessible.h"

#include <algorithm>
#include <unordered_map>

namespace platform::a11y {

namespace {

// nullptr while no layer is installed; the notify_ functions test it before anything else.
Layer* g_layer = nullptr;

// The nodes a number was given to, so that a queued request finds its node or learns it is
// gone.
std::unordered_map<std::uint64_t, Node*>& numbered() {
    static std::unordered_map<std::uint64_t, Node*> nodes;
    return nodes;
}
// Starts at 1 and only grows, so 0 never names a node and no number is given twice.
std::uint64_t g_next_id = 1;

}  // namespace

Layer* layer() {
    return g_layer;
}

void set_layer(Layer* layer) {
    g_layer = layer;
}

Node::~Node() {
    // The layer is told before the number is dropped, so find still answers during the notice.
    if (g_layer) g_layer->destroyed(*this);
    if (id_ != 0) numbered().erase(id_);
}

std::uint64_t Node::accessible_id() const {
    // accessible_id is const, hence the mutable id_ and the const_cast when the node is entered in
    // the map.
    if (id_ == 0) {
        id_ = g_next_id++;
        numbered()[id_] = const_cast<Node*>(this);
    }
    return id_;
}

Node* Node::find(std::uint64_t id) {
    auto it = numbered().find(id);
    return it == numbered().end() ? nullptr : it->second;
}

// A linear search of the parent's children; -1 when there is no parent or the parent does not list
// this node.
int Node::accessible_index_in_parent() const {
    const Node* parent = accessible_parent();
    if (!parent) return -1;
    for (int i = 0, n = parent->accessible_child_count(); i < n; ++i)
        if (parent->accessible_child(i) == this) return i;
    return -1;
}

bool is_shown(const Node& node) {
    return node.accessible_states().has(State::Showing);
}

void notify_text_changes(Node& node, const TextSnapshot& before, const TextSnapshot& after) {
    Layer* l = layer();
    // Nothing is told without a layer, or for a node that is not on the screen.
    if (!l || !is_shown(node)) return;
    const std::u32string& a = before.text;
    const std::u32string& b = after.text;
    if (a != b) {
        // The changed middle: what is left between the common start and the common end.
        std::size_t prefix = 0;
        while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
        std::size_t suffix = 0;
        // The suffix may not reach into the common prefix. For "aa" to "aaa" the prefix is 2, so
        // the suffix stays 0 and only "a" at offset 2 is inserted.
        while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
               a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
            ++suffix;
        // Example: "abcd" to "abXd" gives prefix 2 and suffix 1. So "c" is told removed at 2, and
        // then "X" inserted at 2. A replacement is always told as a removal followed by an
        // insertion at the same offset.
        const auto offset = static_cast<int>(prefix);
        if (a.size() > prefix + suffix)
            l->text_removed(node, offset,
                            std::u32string_view(a).substr(prefix, a.size() - prefix - suffix));
        if (b.size() > prefix + suffix)
            l->text_inserted(node, offset,
                             std::u32string_view(b).substr(prefix, b.size() - prefix - suffix));
    }
    if (after.caret != before.caret) l->caret_moved(node, after.caret);
    const bool had = before.caret != before.anchor, has = after.caret != after.anchor;
    // The selection is compared as a range. Swapping caret and anchor over the same span tells
    // only the caret move, and with no selection before or after nothing is told.
    if ((had || has) &&
        (std::min(before.caret, before.anchor) != std::min(after.caret, after.anchor) ||
         std::max(before.caret, before.anchor) != std::max(after.caret, after.anchor)))
        l->text_selection_changed(node);
}

std::string_view role_name(Role role) {
    switch (role) {
        case Role::Application:
            return "application";
        case Role::Frame:
            return "frame";
        case Role::Dialog:
            return "dialog";
        case Role::Alert:
            return "alert";
        case Role::Panel:
            return "panel";
        case Role::Filler:
            return "filler";
        case Role::Label:
            return "label";
        case Role::Entry:
            return "entry";
        case Role::PushButton:
            return "push button";
        case Role::ToolBar:
            return "tool bar";
        case Role::StatusBar:
            return "status bar";
        case Role::Notification:
            return "notification";
        case Role::Link:
            return "link";
        case Role::Table:
            return "table";
        case Role::TableCell:
            return "table cell";
        case Role::ColumnHeader:
            return "column header";
        case Role::ScrollBar:
            return "scroll bar";
        case Role::Menu:
            return "menu";
        case Role::MenuItem:
            return "menu item";
        case Role::Separator:
            return "separator";
        case Role::ToolTip:
            return "tool tip";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

std::string_view state_name(State state) {
    switch (state) {
        case State::Active:
            return "active";
        case State::Enabled:
            return "enabled";
        case State::Focusable:
            return "focusable";
        case State::Focused:
            return "focused";
        case State::Visible:
            return "visible";
        case State::Showing:
            return "showing";
        case State::Editable:
            return "editable";
        case State::ReadOnly:
            return "read-only";
        case State::SingleLine:
            return "single-line";
        case State::Selectable:
            return "selectable";
        case State::Selected:
            return "selected";
        case State::Modal:
            return "modal";
        case State::Horizontal:
            return "horizontal";
        case State::Vertical:
            return "vertical";
        case State::ManagesDescendants:
            return "manages-descendants";
    }
    return "?";
}

}  // namespace platform::a11y
