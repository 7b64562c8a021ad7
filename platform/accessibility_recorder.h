#pragma once

// The accessibility layer of the tests: it keeps every notice as a line of text, so a test
// compares the sequence a screen reader would have heard with a table, and it writes a node's
// tree as an indented outline.

#include <string>
#include <vector>

#include "platform/accessible.h"

namespace platform::a11y {

// One line for a node: role and name in quotes, then what the options ask for.
struct DescribeOptions {
    bool states = false;  // the states in brackets
    bool text = false;    // the text of text nodes (unless it is the name), caret and selection
                          // of editable ones
    bool extras = true;   // actions, values, relations, table size, link addresses
};
std::string describe(const Node& node, const DescribeOptions& options = {});

// The node and its descendants, one line each, two blanks of indent per level. Nodes that are
// not showing are left out with their descendants unless `hidden` is set.
std::string dump_tree(const Node& root, const DescribeOptions& options = {}, bool hidden = false);

class Recorder : public Layer {
  public:
    // Installs itself as the layer; the previous one comes back when it goes.
    Recorder();
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    Node* root() const { return root_; }
    // The notices since the last take, oldest first, and forgets them.
    std::vector<std::string> take();
    const std::vector<std::string>& events() const { return events_; }
    void clear() { events_.clear(); }

    void set_root(Node* root) override { root_ = root; }
    void focus(Node& node) override;
    void state_changed(Node& node, State state, bool on) override;
    void name_changed(Node& node) override;
    void text_inserted(Node& node, int offset, std::u32string_view text) override;
    void text_removed(Node& node, int offset, std::u32string_view text) override;
    void caret_moved(Node& node, int offset) override;
    void text_selection_changed(Node& node) override;
    void active_descendant(Node& node, Node& cell) override;
    void value_changed(Node& node) override;
    void children_changed(Node& node, Node& child, bool added) override;
    void window(Node& node, WindowEvent event) override;
    void announce(Node& source, std::string_view text) override;
    void destroyed(Node& node) override;

  private:
    void add(std::string line) { events_.push_back(std::move(line)); }

    Layer* previous_ = nullptr;
    Node* root_ = nullptr;
    std::vector<std::string> events_;
};

}  // namespace platform::a11y
