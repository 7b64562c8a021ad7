#include "engine/mdx_scan.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/interrupt.h"
#include "engine/key_compare.h"
#include "engine/mdx_tag.h"

namespace engine::mdx {

namespace {

// Largest run of neighbouring blocks read at once (64 KiB with 1 KiB blocks).
constexpr uint32_t kMaxRun = 64;

void prefetch(const char* block, size_t bytes) {
    constexpr size_t kCacheLine = 64;
    for (size_t at = 0; at < bytes; at += kCacheLine) __builtin_prefetch(block + at);
}

class LeafScan {
  public:
    LeafScan(MdxFile& file, size_t slot, const std::function<bool(const NodeView&)>& visit,
             std::vector<uint32_t>* pages, const std::string* from)
        : file_(file),
          slot_(slot),
          visit_(visit),
          geometry_(file.tags()[slot].geometry),
          pages_(pages),
          from_(from) {}

    bool run() {
        // The leaves are read in runs into a buffer per level. Nothing is mapped: a mapped page
        // stays in the process's memory until the mapping goes, and a scan of a large index
        // would then hold all of it.
        return node(file_.tags()[slot_].header.root, 0);
    }

  private:
    void count_leaf() {
        if (++leaves_ > file_.block_limit())
            file_.corrupt("Tag " + file_.tags()[slot_].entry.name +
                          ": the tree leads in a loop or its branches share blocks.");
        poll_interrupt();
    }

    bool node(uint32_t page, size_t depth) {
        if (depth >= kMaxDepth)
            file_.corrupt("Tag " + file_.tags()[slot_].entry.name + ": the tree is too deep.");
        NodeRef ref = file_.node(slot_, page);
        if (pages_) pages_->push_back(page);
        if (ref.view.leaf()) {
            count_leaf();
            return visit_(ref.view);
        }
        return children(ref.view, depth + 1);
    }

    bool children(const NodeView& parent, size_t depth) {
        if (depth >= kMaxDepth)
            file_.corrupt("Tag " + file_.tags()[slot_].entry.name + ": the tree is too deep.");
        const FileHeader& h = file_.header();
        const size_t count = parent.child_count();
        size_t i = 0;
        // A branch's key is the greatest key below its child: children whose key is less than
        // where the scan begins hold nothing for it.
        if (from_)
            while (i + 1 < count && compare_keys(parent.key(i), *from_) < 0) ++i;
        while (i < count) {
            // A run of children on consecutive blocks is read in one go.
            const uint32_t first = parent.child(i);
            if (!valid_block_page(first, h)) return node(first, depth);  // reports the damage
            uint32_t run = 1;
            while (i + run < count && run < kMaxRun &&
                   parent.child(i + run) == first + run * h.block_pages &&
                   valid_block_page(parent.child(i + run), h))
                ++run;
            // Each level of the walk has its own buffer, allocated once and not cleared.
            if (buffers_.size() <= depth) buffers_.resize(depth + 1);
            auto& buffer = buffers_[depth];
            if (!buffer)
                buffer = std::make_unique_for_overwrite<char[]>(size_t{kMaxRun} * h.block_bytes);
            file_.read_run_into(first, run, buffer.get());
            const char* data = buffer.get();
            for (uint32_t k = 0; k < run; ++k) {
                // The next block is on its way from memory while this one is looked at.
                if (k + 1 < run) prefetch(data + size_t{k + 1} * h.block_bytes, h.block_bytes);
                std::string_view block(data + size_t{k} * h.block_bytes, h.block_bytes);
                if (auto reason = NodeView::check(block, geometry_))
                    file_.corrupt("Tag " + file_.tags()[slot_].entry.name + ": page " +
                                  std::to_string(first + k * h.block_pages) + ": " + *reason + ".");
                NodeView child(block, geometry_);
                if (pages_) pages_->push_back(first + k * h.block_pages);
                if (child.leaf()) {
                    count_leaf();
                    if (visit_(child)) return true;
                } else if (children(child, depth + 1)) {
                    return true;
                }
            }
            i += run;
        }
        return false;
    }

    MdxFile& file_;
    size_t slot_;
    const std::function<bool(const NodeView&)>& visit_;
    const NodeGeometry& geometry_;
    std::vector<uint32_t>* pages_;
    const std::string* from_;
    uint32_t leaves_ = 0;
    std::vector<std::unique_ptr<char[]>> buffers_;
};

}  // namespace

bool scan_leaves(MdxFile& file, size_t slot, const std::function<bool(const NodeView&)>& visit,
                 std::vector<uint32_t>* pages, const std::string* from) {
    return LeafScan(file, slot, visit, pages, from).run();
}

}  // namespace engine::mdx
