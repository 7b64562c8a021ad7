/*
 * Walks and edits a tag's B-tree, whose leaves have no sibling links. TreeWalker keeps the
 * root-to-leaf path of pages and child indexes together with the node images it read, and moves
 * between leaves by climbing to the nearest ancestor with a further child and going down that
 * child's near edge; every walk checks each leaf it reaches against the leaves it has already
 * seen. TreeEditor takes its path from a walker, decodes those nodes into a Change and edits them
 * in memory. On insert it splits nodes upward, on erase it frees and collapses nodes, and in both
 * cases it carries a subtree's new greatest key up to its separator. commit() then writes the
 * result in a fixed order, or puts the old blocks back when a write fails.
 */
#include "engine/mdx_tag.h"

#include <algorithm>
#include <map>

#include "engine/interrupt.h"
#include "engine/io_faults.h"
#include "engine/key_compare.h"

namespace engine::mdx {

// ---- TreeWalker -------------------------------------------------------------------------------

NodeRef TreeWalker::node(uint32_t page) {
    return file_->node(slot_, page);
}

void TreeWalker::clear() {
    path_.clear();
    refs_.clear();
}

void TreeWalker::count_leaf(uint32_t page) {
    // insert() reports false for a page already seen in this walk, and more distinct leaves than
    // block_limit() also means damage, since an honest walk cannot see more leaves than the file
    // has blocks.
    if (!leaves_seen_.insert(page).second || leaves_seen_.size() > file_->block_limit())
        file_->corrupt("Tag " + file_->tags()[slot_].entry.name + ": leaf page " +
                       std::to_string(page) +
                       " is reached twice in one walk (the tree leads in a loop or its "
                       "branches share blocks).");
    poll_interrupt();
}

void TreeWalker::turn(bool forward) {
    const Heading heading = forward ? Heading::Forward : Heading::Backward;
    // Turning round starts a new walk, because going back legitimately shows leaves this walk has
    // already counted; steps in the same direction keep the set.
    if (heading_ != heading) start_walk();
    heading_ = heading;
}

void TreeWalker::descend_edge(uint32_t page, Edge edge) {
    for (;;) {
        if (path_.size() >= kMaxDepth)
            file_->corrupt("Tag " + file_->tags()[slot_].entry.name + ": the tree is too deep.");
        NodeRef ref = node(page);
        if (ref.view.leaf()) {
            const uint32_t n = ref.view.count();
            // The right edge stops on the leaf's last item; an empty leaf gets index 0 so that n -
            // 1 never wraps.
            path_.push_back({page, edge == Edge::Left || n == 0 ? 0 : n - 1});
            refs_.push_back(std::move(ref));
            count_leaf(page);
            return;
        }
        const size_t child = edge == Edge::Left ? 0 : ref.view.child_count() - 1;
        path_.push_back({page, static_cast<uint32_t>(child)});
        page = ref.view.child(child);
        refs_.push_back(std::move(ref));
    }
}

void TreeWalker::descend_to(std::string_view key, uint32_t recno) {
    uint32_t page = file_->tags()[slot_].header.root;
    clear();
    for (;;) {
        if (path_.size() >= kMaxDepth)
            file_->corrupt("Tag " + file_->tags()[slot_].entry.name + ": the tree is too deep.");
        NodeRef ref = node(page);
        const NodeView& v = ref.view;
        uint32_t lo = 0, hi = v.count();
        if (v.leaf()) {
            // First item not less than the target (items ascend).
            while (lo < hi) {
                const uint32_t mid = (lo + hi) / 2;
                // Compares the key first, then the record number, so among equal keys the entry
                // with the target recno, or the first one after it, is chosen; lo ends at count
                // when every item is less.
                if (compare_entries(v.key(mid), v.pointer(mid), key, recno) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            path_.push_back({page, lo});
            refs_.push_back(std::move(ref));
            count_leaf(page);
            return;
        }
        // First separator not less than the key; past all of them, the right-most child.
        while (lo < hi) {
            // Separators hold each child's greatest key, so only keys are compared: with
            // separators "c","g" and key "e", mid 1 ("g") sets hi to 1 and mid 0 ("c") sets lo to
            // 1, giving child 1; key "z" ends at lo 2 == count, the right-most child.
            const uint32_t mid = (lo + hi) / 2;
            if (compare_keys(v.key(mid), key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        path_.push_back({page, lo});
        page = v.child(lo);
        refs_.push_back(std::move(ref));
    }
}

bool TreeWalker::step_leaf(bool forward) {
    // Leaves may be empty in files others wrote; such leaves are passed over.
    for (;;) {
        // The current leaf is dropped first; the loop then climbs while the ancestor has no child
        // beyond its index in this direction.
        path_.pop_back();
        refs_.pop_back();
        while (!path_.empty()) {
            const uint32_t at = path_.back().index;
            if (forward ? at + 1 < refs_.back().view.child_count() : at > 0) break;
            path_.pop_back();
            refs_.pop_back();
        }
        // Every ancestor is used up, so there is no further leaf; path_ and refs_ are now empty,
        // which is why next() and prior() save them beforehand.
        if (path_.empty()) return false;
        PathStep& up = path_.back();
        up.index = forward ? up.index + 1 : up.index - 1;
        // Goes down the near edge of the neighbouring subtree, landing on its first item going
        // forward or its last item going back; an empty leaf found there makes the outer loop
        // climb again.
        descend_edge(refs_.back().view.child(up.index), forward ? Edge::Left : Edge::Right);
        if (leaf().count() > 0) return true;
    }
}

bool TreeWalker::first() {
    start_walk();
    heading_ = Heading::Forward;
    clear();
    descend_edge(file_->tags()[slot_].header.root, Edge::Left);
    // An empty left-most leaf holds no entry, so the walk moves on to the first leaf with items;
    // when no leaf has any, clear() leaves the walker unpositioned.
    if (leaf().count() > 0 || step_leaf(true)) return true;
    clear();
    return false;
}

bool TreeWalker::last() {
    start_walk();
    heading_ = Heading::Backward;
    clear();
    descend_edge(file_->tags()[slot_].header.root, Edge::Right);
    if (leaf().count() > 0 || step_leaf(false)) return true;
    clear();
    return false;
}

bool TreeWalker::seek(std::string_view key, uint32_t recno) {
    start_walk();
    heading_ = Heading::Forward;
    descend_to(key, recno);
    // An index equal to the leaf's count means every item there is less than the target, so the
    // answer is the first item of the next non-empty leaf.
    if (path_.back().index < leaf().count() || step_leaf(true)) return true;
    clear();
    return false;
}

bool TreeWalker::next() {
    if (!positioned()) return false;
    turn(true);
    if (path_.back().index + 1 < leaf().count()) {
        ++path_.back().index;
        return true;
    }
    // step_leaf() empties the path when no leaf follows; these copies put the walker back on its
    // entry, so a failed next() does not move it.
    auto saved_path = path_;
    auto saved_refs = refs_;
    if (step_leaf(true)) return true;
    path_ = std::move(saved_path);
    refs_ = std::move(saved_refs);
    return false;
}

bool TreeWalker::prior() {
    if (!positioned()) return false;
    turn(false);
    if (path_.back().index > 0) {
        --path_.back().index;
        return true;
    }
    auto saved_path = path_;
    auto saved_refs = refs_;
    if (step_leaf(false)) return true;
    path_ = std::move(saved_path);
    refs_ = std::move(saved_refs);
    return false;
}

std::vector<PathStep> TreeWalker::insertion_path(std::string_view key, uint32_t recno) {
    start_walk();
    descend_to(key, recno);
    return path_;
}

// ---- TreeEditor -------------------------------------------------------------------------------

// The nodes of one path decoded for changing, and what became of them.
struct TreeEditor::Change {
    // before is taken when the Change is built, ahead of any allocate_block() or free_block(), so
    // restoring it in commit() undoes what those calls changed in the headers.
    explicit Change(const MdxFile& file) : before(file.header_state()) {}
    MdxFile::HeaderState before;  // as the headers were before the change allocated anything
    std::vector<PathStep> path;
    std::vector<Node> nodes;           // nodes[level], level 0 = root
    std::set<size_t> modified;         // levels to write back
    std::map<uint32_t, Node> created;  // new blocks by page
    std::vector<uint32_t> freed;       // blocks to put on the free list
    bool allocated = false;
};

void TreeEditor::propagate_max(Change& c, size_t level, const std::string& key) {
    // The subtree below `level` got a new greatest key: the first ancestor that holds a
    // separator for it (it does not hang off the right-most pointer) takes the new key.
    for (size_t j = level; j-- > 0;) {
        // Climbs from the parent of `level`. A child reached through a separator gets that
        // separator updated and the climb ends, because ancestors higher up separate larger
        // ranges. A right-most child passes the new maximum further up, and reaching the root this
        // way needs no change.
        const uint32_t child = c.path[j].index;
        Node& parent = c.nodes[j];
        if (child < parent.items.size()) {
            if (parent.items[child].key != key) {
                parent.items[child].key = key;
                c.modified.insert(j);
            }
            return;
        }
    }
}

void TreeEditor::remove_child(Change& c, size_t level, size_t child) {
    Node& n = c.nodes[level];
    // Removing a child that has a separator drops the separator with it; the node's greatest key,
    // which comes from its right-most subtree, stays the same.
    if (child < n.items.size()) {
        n.items.erase(n.items.begin() + static_cast<std::ptrdiff_t>(child));
        c.modified.insert(level);
    } else if (n.items.empty()) {
        // The last child went: the node goes too.
        if (level == 0) {
            // The root keeps its page even when emptied, so the tag header's root pointer stays
            // valid.
            c.nodes[0] = Node{};
            c.modified.insert(0);
            return;
        }
        // A non-root node left with no children is freed and not written, and its parent loses the
        // pointer to it, which may cascade further up.
        c.freed.push_back(c.path[level].page);
        c.modified.erase(level);
        remove_child(c, level - 1, c.path[level - 1].index);
        return;
    } else {
        // The right-most child went: the last separator's child becomes the right-most one,
        // and this subtree's greatest key is now that separator.
        n.right = n.items.back().pointer;
        std::string new_max = std::move(n.items.back().key);
        n.items.pop_back();
        c.modified.insert(level);
        propagate_max(c, level, new_max);
    }
    // Only a branch left with one child and no separators is collapsed; leaves, and branches still
    // holding separators, end here.
    if (n.leaf || !n.items.empty()) return;
    // A branch with a single child is replaced by that child.
    const uint32_t only = n.right;
    if (level == 0) {
        // Both callers pass the path's own index, so the remaining child is never the path node at
        // level 1 and its image on disk is current; its content moves onto the root page and its
        // block is freed.
        c.nodes[0] = decode_node(file_->node(slot_, only).view);
        c.modified.insert(0);
        c.freed.push_back(only);
    } else {
        Node& parent = c.nodes[level - 1];
        const uint32_t at = c.path[level - 1].index;
        // The parent's separator for this node stays as it is: the node's greatest key is the
        // greatest key of its only child.
        if (at < parent.items.size())
            parent.items[at].pointer = only;
        else
            parent.right = only;
        c.modified.insert(level - 1);
        c.modified.erase(level);
        c.freed.push_back(c.path[level].page);
    }
}

void TreeEditor::commit(Change& c, bool top_down) {
    const NodeGeometry& g = file_->tags()[slot_].geometry;
    // c.modified is ordered by level with the root first, so insert writes parents before children
    // and erase writes from the leaf upward.
    std::vector<size_t> levels(c.modified.begin(), c.modified.end());
    if (!top_down) std::reverse(levels.begin(), levels.end());
    // What every block to be written holds now, to put back if a write fails.
    std::vector<std::pair<uint32_t, std::string>> originals;
    // Each page is kept once, with the image read before any write, so a block touched twice is
    // put back as it was before the change.
    auto keep = [&](uint32_t page) {
        for (const auto& kept : originals)
            if (kept.first == page) return;
        originals.emplace_back(page, file_->read_block(page));
    };
    for (const auto& created : c.created) keep(created.first);
    for (size_t level : levels) keep(c.path[level].page);
    for (uint32_t page : c.freed) keep(page);

    try {
        if (c.allocated) file_->write_file_header();  // page count before a block is linked
        for (auto& [page, node] : c.created) file_->write_node(page, encode_node(node, g));
        for (size_t level : levels) {
            const uint32_t page = c.path[level].page;
            if (std::find(c.freed.begin(), c.freed.end(), page) != c.freed.end()) continue;
            file_->write_node(page, encode_node(c.nodes[level], g));
        }
        for (uint32_t page : c.freed) file_->free_block(slot_, page);
        if (!c.freed.empty()) file_->write_file_header();
    } catch (const io_faults::SimulatedCrash&) {
        throw;  // the process "died": nothing is put back
    } catch (...) {
        try {
            // Images are written back in reverse order and only when a full block was read; the
            // saved header state then replaces whatever allocating or freeing changed.
            for (auto it = originals.rbegin(); it != originals.rend(); ++it)
                if (it->second.size() == g.block_bytes) file_->write_node(it->first, it->second);
            file_->restore(c.before);
            file_->write_file_header();
        } catch (...) {
            // When putting things back fails as well, the damage is recorded and the first error
            // is still rethrown.
            file_->note_damage("A change of tag " + file_->tags()[slot_].entry.name +
                               " failed half-way and could not be taken back.");
        }
        // Cached nodes may hold images from the failed change, so the cache is emptied whether or
        // not the restore worked.
        file_->clear_cache();
        throw;
    }
}

void TreeEditor::insert(std::string_view key_view, uint32_t recno) {
    const NodeGeometry& g = file_->tags()[slot_].geometry;
    const std::string key = normalized_key(key_view, g.key_length);
    Change c(*file_);
    c.path = TreeWalker(*file_, slot_).insertion_path(key, recno);
    for (const PathStep& step : c.path)
        c.nodes.push_back(decode_node(file_->node(slot_, step.page).view));

    const size_t leaf_level = c.path.size() - 1;
    Node& leaf = c.nodes[leaf_level];
    // insertion_path() may give an index equal to the leaf's count; min keeps pos within the
    // items.
    const size_t pos = std::min<size_t>(c.path[leaf_level].index, leaf.items.size());
    leaf.items.insert(leaf.items.begin() + static_cast<std::ptrdiff_t>(pos), Item{recno, key});
    c.modified.insert(leaf_level);
    // An item inserted last is the leaf's new greatest key, so the separator above it must follow.
    if (pos + 1 == leaf.items.size()) propagate_max(c, leaf_level, key);

    // Splits run from the leaf upward; a node within capacity stops the loop, since nothing above
    // it grew.
    for (size_t level = leaf_level + 1; level-- > 0;) {
        Node& n = c.nodes[level];
        const size_t capacity = n.leaf ? g.leaf_capacity() : g.interior_capacity();
        if (n.items.size() <= capacity) break;
        // The lower half stays, the upper half goes to a new block.
        auto [left, right, up_key] = split_node(std::move(n));
        // Tells commit() to write the page count before any new block is linked.
        c.allocated = true;
        if (level == 0) {
            // The root keeps its page: both halves move to new blocks below it.
            const uint32_t a = file_->allocate_block(slot_);
            const uint32_t b = file_->allocate_block(slot_);
            c.created[a] = std::move(left);
            c.created[b] = std::move(right);
            Node root;
            root.leaf = false;
            root.items.push_back({a, up_key});
            root.right = b;
            c.nodes[0] = std::move(root);
            c.modified.insert(0);
            break;
        }
        const uint32_t b = file_->allocate_block(slot_);
        c.created[b] = std::move(right);
        n = std::move(left);
        Node& parent = c.nodes[level - 1];
        // For example, if node P hung off separator ("m") and split with up_key "g", the parent
        // goes from [(P,"m")] to [(P,"g"),(b,"m")]: the old page keeps the lower half, and the new
        // block takes the upper half and the old maximum.
        const size_t at = c.path[level - 1].index;
        if (at < parent.items.size()) {
            std::string old_separator = parent.items[at].key;
            parent.items[at].key = up_key;
            parent.items.insert(parent.items.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                Item{b, std::move(old_separator)});
        } else {
            parent.items.push_back({c.path[level].page, up_key});
            parent.right = b;
        }
        c.modified.insert(level - 1);
    }
    commit(c, /*top_down=*/true);
}

bool TreeEditor::erase(std::string_view key_view, uint32_t recno) {
    const NodeGeometry& g = file_->tags()[slot_].geometry;
    const std::string key = normalized_key(key_view, g.key_length);
    TreeWalker walker(*file_, slot_);
    // seek() finds the first entry not less than (key, recno); unless that is exactly this entry,
    // nothing is erased.
    if (!walker.seek(key, recno) || walker.recno() != recno || compare_keys(walker.key(), key) != 0)
        return false;
    Change c(*file_);
    c.path = walker.path();
    for (const PathStep& step : c.path)
        c.nodes.push_back(decode_node(file_->node(slot_, step.page).view));

    const size_t leaf_level = c.path.size() - 1;
    Node& leaf = c.nodes[leaf_level];
    const size_t pos = c.path[leaf_level].index;
    leaf.items.erase(leaf.items.begin() + static_cast<std::ptrdiff_t>(pos));
    // A root leaf stays even when empty because the root never moves; any other leaf left empty is
    // freed.
    if (!leaf.items.empty() || leaf_level == 0) {
        c.modified.insert(leaf_level);
        // Removing the leaf's last item lowers its greatest key, which propagate_max carries to
        // the separator above.
        if (pos == leaf.items.size() && !leaf.items.empty())
            propagate_max(c, leaf_level, leaf.items.back().key);
    } else {
        c.freed.push_back(c.path[leaf_level].page);
        remove_child(c, leaf_level - 1, c.path[leaf_level - 1].index);
    }
    commit(c, /*top_down=*/false);
    return true;
}

std::vector<uint32_t> TreeEditor::find_all(std::string_view key_view) {
    const std::string key = normalized_key(key_view, file_->tags()[slot_].geometry.key_length);
    std::vector<uint32_t> found;
    TreeWalker walker(*file_, slot_);
    // 0 is the smallest record number, so the seek lands on the first entry with this key; the
    // loop stops at the first different key or at the end.
    for (bool more = walker.seek(key, 0); more && compare_keys(walker.key(), key) == 0;
         more = walker.next())
        found.push_back(walker.recno());
    return found;
}

bool TreeEditor::has_keys() {
    NodeRef root = file_->node(slot_, file_->tags()[slot_].header.root);
    return !root.view.leaf() || root.view.count() > 0;
}

}  // namespace engine::mdx
