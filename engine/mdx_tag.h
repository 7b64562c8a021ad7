#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/mdx_file.h"
#include "engine/tag_handle.h"

namespace engine::mdx {

// One step of a root-to-leaf path: a node's page and the item (leaf) or child (interior) taken.
struct PathStep {
    uint32_t page = 0;
    uint32_t index = 0;
};

// Deepest tree accepted. A million keys need 4 levels; anything near this is a damaged file.
constexpr size_t kMaxDepth = 40;

// Walks the entries of one tag in key order, every entry included (live or not). Keeps the
// root-to-leaf path, because leaves have no sibling links.
//
// A walk never hangs on a damaged tree: an honest tree shows each leaf once to a walk in one
// direction, so a walk that reaches a leaf twice, or meets more leaves than the file has
// blocks, is going round a loop or along branches that share their children, and ends in an
// IndexCorrupt error. A walk starts when the walker is positioned and when it turns round;
// steps in one direction belong to it, however many calls they take.
class TreeWalker {
  public:
    TreeWalker(MdxFile& file, size_t slot) : file_(&file), slot_(slot) {}

    bool first();
    bool last();
    // The first entry not less than (key, recno).
    bool seek(std::string_view key, uint32_t recno);
    // Moves one entry on or back; false (and no move) at the end.
    bool next();
    bool prior();

    bool positioned() const { return !refs_.empty(); }
    std::string_view key() const { return refs_.back().view.key(path_.back().index); }
    uint32_t recno() const { return refs_.back().view.pointer(path_.back().index); }
    Entry entry() const { return {std::string(key()), recno()}; }
    const std::vector<PathStep>& path() const { return path_; }

    // The path to where (key, recno) belongs: the leaf index may equal the leaf's count.
    std::vector<PathStep> insertion_path(std::string_view key, uint32_t recno);

  private:
    enum class Edge { Left, Right };
    // Goes down from the node at the end of path_ along the left or right edge.
    void descend_edge(uint32_t page, Edge edge);
    // Goes down towards (key, recno); the leaf index is the insertion position.
    void descend_to(std::string_view key, uint32_t recno);
    // From the current leaf to the next (or previous) leaf that has entries.
    bool step_leaf(bool forward);
    NodeRef node(uint32_t page);
    void count_leaf(uint32_t page);

    void clear();
    const NodeView& leaf() const { return refs_.back().view; }
    // A new walk (positioning), or a step that may begin one (turning round).
    void start_walk() { leaves_seen_.clear(); }
    void turn(bool forward);

    MdxFile* file_;
    size_t slot_;
    std::vector<PathStep> path_;
    // The nodes of the path as they were read, so that a walk goes on over the same branches
    // even when the cache has dropped them meanwhile.
    std::vector<NodeRef> refs_;
    std::unordered_set<uint32_t> leaves_seen_;  // in this walk

    enum class Heading { None, Forward, Backward } heading_ = Heading::None;
};

// Inserts and removes keys of one tag, splitting and freeing blocks the way dBASE does, and
// writes the changed blocks in an order that never leaves a block with two owners: the header's
// page count before a new block is linked, new blocks before the blocks that point to them,
// parents before the children they no longer cover (so keys are at worst found twice, never
// lost), and freed blocks last. The root stays on its page (a root split moves both halves to
// new blocks), so the tag header's root pointer never has to change.
class TreeEditor {
  public:
    TreeEditor(MdxFile& file, size_t slot) : file_(&file), slot_(slot) {}

    // `key` is exactly key_length bytes.
    void insert(std::string_view key, uint32_t recno);
    // Removes the entry (key, recno); false when there is none.
    bool erase(std::string_view key, uint32_t recno);
    // Record numbers of every entry with this key.
    std::vector<uint32_t> find_all(std::string_view key);
    // True when the root is not an empty leaf.
    bool has_keys();

  private:
    struct Change;
    void propagate_max(Change& change, size_t level, const std::string& key);
    void remove_child(Change& change, size_t level, size_t child);
    // Writes the change; when a write fails, puts back what it had written (a change fails
    // whole or not at all, as long as the file takes writes at all).
    void commit(Change& change, bool top_down);

    MdxFile* file_;
    size_t slot_;
};

}  // namespace engine::mdx
