/*
 * Reads, changes and writes the B-tree node blocks of one tag, with the sizes taken from a
 * NodeGeometry. A raw block is first accepted by NodeView::check, then read through a NodeView.
 * decode_node copies it into a Node that can be edited. A Node that has grown too large is cut by
 * split_node, and encode_node turns each Node back into a block. encode_free_block builds the
 * blocks that are put on the free list.
 */
#include "engine/mdx_node.h"

#include <algorithm>
#include <iterator>

#include "engine/byte_order.h"

namespace engine::mdx {

constexpr size_t kItemsOffset = NodeView::kItemsOffset;

size_t NodeGeometry::leaf_capacity() const {
    // The count word, the reserved word and the 4-byte leaf marker are subtracted from the block.
    // For example, a 1024-byte block with 16-byte items fits (1024-8-4)/16 = 63 items.
    const size_t fit = (block_bytes - kItemsOffset - 4) / item_length;
    return std::min<size_t>(max_keys, fit);
}

std::optional<std::string> NodeView::check(std::string_view block, const NodeGeometry& g) {
    if (block.size() < g.block_bytes) return "node block is cut short";
    const uint32_t n = get_u32(block, 0);
    // The 64-bit product cannot overflow. Room for the trailing marker is not required here; the
    // constructor handles a full leaf that lacks it.
    if (n > g.max_keys || kItemsOffset + uint64_t{n} * g.item_length > g.block_bytes)
        return "node holds more keys (" + std::to_string(n) + ") than fit";
    return std::nullopt;
}

NodeView::NodeView(std::string_view block, const NodeGeometry& geometry)
    : block_(block), geometry_(&geometry), count_(get_u32(block, 0)) {
    // With 16-byte items and 63 items, the marker sits at 8 + 63*16 = 1016 and ends at 1020, which
    // fits inside a 1024-byte block.
    const size_t marker = kItemsOffset + size_t{count_} * geometry.item_length;
    // A full leaf written with a looser capacity formula may leave no room for the marker.
    leaf_ = marker + 4 > geometry.block_bytes || get_u32(block, marker) == 0;
}

uint32_t NodeView::child(size_t i) const {
    // Any i at or beyond the count reads the word after the last item. In a leaf that word is the
    // zero marker.
    return i < count_ ? pointer(i)
                      : get_u32(block_, kItemsOffset + count_ * geometry_->item_length);
}

Node decode_node(const NodeView& view) {
    Node node;
    node.leaf = view.leaf();
    // The extra slot leaves room for one inserted item before a split.
    node.items.reserve(view.count() + 1);
    for (size_t i = 0; i < view.count(); ++i)
        node.items.push_back({view.pointer(i), std::string(view.key(i))});
    if (!node.leaf) node.right = view.child(view.count());
    return node;
}

std::string encode_node(const Node& node, const NodeGeometry& g) {
    std::string block(g.block_bytes, '\0');
    put_u32(block, 0, static_cast<uint32_t>(node.items.size()));
    size_t at = kItemsOffset;
    for (const Item& item : node.items) {
        put_u32(block, at, item.pointer);
        // Longer keys are cut to key_length. Shorter keys keep the zero padding.
        std::copy_n(item.key.begin(), std::min<size_t>(item.key.size(), g.key_length),
                    block.begin() + static_cast<std::ptrdiff_t>(at + 4));
        at += g.item_length;
    }
    // A leaf gets no trailing pointer, so its marker stays 0 from the zero fill.
    if (!node.leaf) put_u32(block, at, node.right);
    return block;
}

std::string encode_free_block(uint32_t next_free, size_t block_bytes) {
    std::string block(block_bytes, '\0');
    // Bytes 0-3 stay zero, so the item count reads as 0.
    put_u32(block, 4, next_free);
    return block;
}

SplitNode split_node(Node node) {
    SplitNode out;
    out.left.leaf = out.right.leaf = node.leaf;
    auto& items = node.items;
    if (node.leaf) {
        // A leaf of 5 items keeps 3 on the left and 2 on the right. Its separator is a copy of the
        // left half's last key, which stays in the leaf.
        const auto middle = items.begin() + static_cast<std::ptrdiff_t>((items.size() + 1) / 2);
        out.left.items.assign(std::make_move_iterator(items.begin()),
                              std::make_move_iterator(middle));
        out.right.items.assign(std::make_move_iterator(middle),
                               std::make_move_iterator(items.end()));
        out.separator = out.left.items.back().key;
    } else {
        // For an interior node of 5 items, the middle is item 2. The left half takes items 0-1 and
        // item 2's child as its right-most pointer. Item 2's key goes up as the separator, and the
        // right half takes items 3-4 with the old right-most child.
        const auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
        out.left.items.assign(std::make_move_iterator(items.begin()),
                              std::make_move_iterator(middle));
        out.left.right = middle->pointer;
        out.separator = std::move(middle->key);
        out.right.items.assign(std::make_move_iterator(middle + 1),
                               std::make_move_iterator(items.end()));
        out.right.right = node.right;
    }
    return out;
}

}  // namespace engine::mdx
