/*
 * Turns accessibility notices into lines of text and nodes into one-line descriptions, for tests
 * to compare with tables. describe starts from the node's role and quoted name, then adds states,
 * text, caret and selection, and the extra parts, as the options and the node's parts bits allow.
 * dump_tree applies describe depth first with indentation. Recorder installs itself as the layer
 * when built and puts the previous layer back when destroyed, so recorders nest. Its notices pile
 * up in events_ until take or clear empties them.
 */
#include "platform/accessibility_recorder.h"

#include "base/utf8.h"

namespace platform::a11y {

namespace {

// The order in which states are written inside the brackets, whatever order the node set them in.
constexpr State kAllStates[] = {
    State::Active,     State::Enabled,    State::Focusable,          State::Focused,
    State::Visible,    State::Showing,    State::Editable,           State::ReadOnly,
    State::SingleLine, State::Selectable, State::Selected,           State::Modal,
    State::Horizontal, State::Vertical,   State::ManagesDescendants,
};

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Role word and quoted name, as every notice line writes its node after the keyword, e.g. push
// button "OK".
std::string short_name(const Node& node) {
    return std::string(role_name(node.accessible_role())) + " " + quoted(node.accessible_name());
}

// Writes a double without trailing zeros. std::to_string gives six decimals, so 3.5 becomes
// "3.500000" and then "3.5", and 10 goes from "10.000000" to "10." and then "10".
std::string number(double value) {
    std::string s = std::to_string(value);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string describe(const Node& node, const DescribeOptions& options) {
    std::string line = short_name(node);
    const std::uint32_t parts = node.accessible_parts();
    if (options.states) {
        const StateSet states = node.accessible_states();
        std::string list;
        for (State s : kAllStates)
            if (states.has(s)) list += (list.empty() ? "" : " ") + std::string(state_name(s));
        line += " [" + list + "]";
    }
    if (options.text && (parts & kText)) {
        // A label's text is its name; an entry's text, caret and selection are its own.
        const std::string text = base::utf8::encode(node.accessible_text());
        // A label named "Size" whose text is "Size" adds nothing here. An entry always adds text=,
        // even when the text equals its name, and then its caret.
        if (text != node.accessible_name() || (parts & kEditableText))
            line += " text=" + quoted(text);
        if (parts & kEditableText) {
            line += " caret=" + std::to_string(node.accessible_caret());
            const auto [from, to] = node.accessible_selection();
            // An empty selection (from == to) is left out, while the caret is still written.
            if (from != to)
                line += " selection=" + std::to_string(from) + ".." + std::to_string(to);
        }
    }
    // Without extras the line ends after the states and the text.
    if (!options.extras) return line;
    if (!node.accessible_description().empty())
        line += " description=" + quoted(node.accessible_description());
    if (const Node* label = node.accessible_labelled_by())
        line += " labelled-by=" + quoted(label->accessible_name());
    if (parts & kAction) {
        // Each action adds action=name, followed by its key in parentheses when it has one, e.g.
        // action=click(<Alt>z).
        for (int i = 0, n = node.accessible_action_count(); i < n; ++i) {
            line += " action=" + node.accessible_action_name(i);
            if (const std::string key = node.accessible_key_binding(i); !key.empty())
                line += "(" + key + ")";
        }
    }
    if (parts & kValue)
        line += " value=" + number(node.accessible_value()) + " of " +
                number(node.accessible_minimum()) + ".." + number(node.accessible_maximum());
    if (parts & kTable)
        line += " size=" + std::to_string(node.accessible_rows()) + "x" +
                std::to_string(node.accessible_columns());
    if (parts & kTableCell)
        line += " at=" + std::to_string(node.accessible_cell_row()) + "," +
                std::to_string(node.accessible_cell_column());
    if (parts & kLink) line += " uri=" + node.accessible_uri();
    return line;
}

std::string dump_tree(const Node& root, const DescribeOptions& options, bool hidden) {
    std::string out;
    // The lambda takes itself as a parameter so that it can recurse.
    auto walk = [&](auto& self, const Node& node, int depth) -> void {
        // A node that is not showing is left out together with its whole subtree, because the walk
        // returns before reaching its children.
        if (!hidden && !node.accessible_states().has(State::Showing)) return;
        out +=
            std::string(static_cast<std::size_t>(depth) * 2, ' ') + describe(node, options) + "\n";
        for (int i = 0, n = node.accessible_child_count(); i < n; ++i)
            if (const Node* child = node.accessible_child(i)) self(self, *child, depth + 1);
    };
    walk(walk, root, 0);
    return out;
}

// previous_ is read before set_layer replaces it, so the destructor can put it back.
Recorder::Recorder() : previous_(layer()) {
    set_layer(this);
}

Recorder::~Recorder() {
    set_layer(previous_);
}

std::vector<std::string> Recorder::take() {
    // The moved-from vector is cleared because a moved-from vector is only guaranteed to be valid,
    // not empty.
    std::vector<std::string> out = std::move(events_);
    events_.clear();
    return out;
}

void Recorder::focus(Node& node) {
    add("focus " + short_name(node));
}

void Recorder::state_changed(Node& node, State state, bool on) {
    add("state " + short_name(node) + " " + std::string(state_name(state)) + "=" +
        (on ? "1" : "0"));
}

void Recorder::name_changed(Node& node) {
    add("name " + short_name(node));
}

// Written as: node, offset in characters, then the UTF-8 text in quotes.
void Recorder::text_inserted(Node& node, int offset, std::u32string_view text) {
    add("insert " + short_name(node) + " " + std::to_string(offset) + " " +
        quoted(base::utf8::encode(text)));
}

void Recorder::text_removed(Node& node, int offset, std::u32string_view text) {
    add("remove " + short_name(node) + " " + std::to_string(offset) + " " +
        quoted(base::utf8::encode(text)));
}

void Recorder::caret_moved(Node& node, int offset) {
    add("caret " + short_name(node) + " " + std::to_string(offset));
}

void Recorder::text_selection_changed(Node& node) {
    const auto [from, to] = node.accessible_selection();
    add("selection " + short_name(node) + " " + std::to_string(from) + ".." + std::to_string(to));
}

void Recorder::active_descendant(Node& node, Node& cell) {
    add("active-cell " + short_name(node) + " " + std::to_string(cell.accessible_cell_row()) + "," +
        std::to_string(cell.accessible_cell_column()) + " " + quoted(cell.accessible_name()));
}

void Recorder::value_changed(Node& node) {
    add("value " + short_name(node) + " " + number(node.accessible_value()));
}

void Recorder::children_changed(Node& node, Node& child, bool added) {
    add(std::string(added ? "child-added " : "child-removed ") + short_name(node) + " " +
        short_name(child));
}

// The names are indexed by the enumerator's value, so their order must follow Create, Activate,
// Deactivate, Destroy.
void Recorder::window(Node& node, WindowEvent event) {
    static constexpr const char* kNames[] = {"create", "activate", "deactivate", "destroy"};
    add(std::string("window:") + kNames[static_cast<int>(event)] + " " + short_name(node));
}

void Recorder::announce(Node& source, std::string_view text) {
    // The source is not written; only the announced text is recorded.
    add("announce " + quoted(text));
}

// Destruction is not recorded.
void Recorder::destroyed(Node&) {}

}  // namespace platform::a11y
