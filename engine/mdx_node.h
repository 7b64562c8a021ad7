#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::mdx {

// The shape of nodes in one tag: how many bytes a block has and how its items are laid out.
struct NodeGeometry {
    size_t block_bytes = 1024;
    uint16_t key_length = 0;
    uint16_t item_length = 0;  // 4-byte pointer + key, rounded up to 4
    uint16_t max_keys = 0;     // from the tag header

    // Items a leaf may hold: max_keys, but never so many that the leaf marker would not fit.
    size_t leaf_capacity() const;
    // Keys an interior node may hold. One less than a leaf, so that no reader mistakes a full
    // interior node for a leaf.
    size_t interior_capacity() const { return leaf_capacity() - 1; }
};

// A read-only look at one node block. Layout: uint32 item count n, uint32 reserved, then n
// items (uint32 pointer + key bytes); after the last item a uint32 that is 0 in a leaf and the
// right-most child page in an interior node. Leaf pointers are record numbers, interior
// pointers child pages; the key with interior pointer i is the greatest key below child i.
class NodeView {
  public:
    static constexpr size_t kItemsOffset = 8;  // after the item count and the reserved word

    // Checks that the block can be read as a node; returns the reason when not.
    static std::optional<std::string> check(std::string_view block, const NodeGeometry& geometry);

    // `block` must have passed check().
    NodeView(std::string_view block, const NodeGeometry& geometry);

    uint32_t count() const { return count_; }
    // Bytes from one item to the next, for loops that step over every key.
    size_t item_length() const { return geometry_->item_length; }
    bool leaf() const { return leaf_; }
    uint32_t pointer(size_t i) const {
        const size_t at = kItemsOffset + i * geometry_->item_length;
        return static_cast<uint32_t>(static_cast<uint8_t>(block_[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(block_[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(block_[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(block_[at + 3])) << 24;
    }
    // Inline: searches call it for every key they pass.
    std::string_view key(size_t i) const {
        return {block_.data() + kItemsOffset + i * geometry_->item_length + 4,
                geometry_->key_length};
    }
    // Interior nodes: n + 1 children, the last one being the right-most pointer.
    size_t child_count() const { return leaf_ ? 0 : count_ + 1; }
    uint32_t child(size_t i) const;

  private:
    std::string_view block_;
    const NodeGeometry* geometry_;
    uint32_t count_;
    bool leaf_;
};

// One item of a node being changed.
struct Item {
    uint32_t pointer = 0;  // record number in a leaf, child page in an interior node
    std::string key;       // exactly key_length bytes
};

// A node decoded for changing.
struct Node {
    bool leaf = true;
    std::vector<Item> items;
    uint32_t right = 0;  // interior: right-most child page

    size_t child_count() const { return leaf ? 0 : items.size() + 1; }
    uint32_t child(size_t i) const { return i < items.size() ? items[i].pointer : right; }
};

// A node that holds more items than fit, cut in two, and the key the parent keeps for the
// left half. A leaf's left half keeps the extra item and its greatest key goes up; an interior
// node gives its middle item up: that item's child becomes the left half's right-most one.
struct SplitNode {
    Node left;
    Node right;
    std::string separator;
};
SplitNode split_node(Node node);

Node decode_node(const NodeView& view);
// A whole block image: unused bytes zero, so no stale items linger after the last one.
std::string encode_node(const Node& node, const NodeGeometry& geometry);
// A block on the free list: zero, with the next free page in bytes 4-7.
std::string encode_free_block(uint32_t next_free, size_t block_bytes);

}  // namespace engine::mdx
