/*
 * Bounded LRU map from page to shared block. order_ lists entries most recent first, and index_
 * maps each page to its list node, so find and put move an entry to the front without searching.
 */
#include "engine/block_cache.h"

namespace engine {

BlockCache::Block BlockCache::find(uint32_t page) {
    auto it = index_.find(page);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
}

void BlockCache::put(uint32_t page, Block block) {
    if (auto it = index_.find(page); it != index_.end()) {
        it->second->second = std::move(block);
        order_.splice(order_.begin(), order_, it->second);
        return;
    }
    order_.emplace_front(page, std::move(block));
    index_[page] = order_.begin();
    // Eviction runs only after an insert, so with capacity 0 a new block is dropped at once.
    if (order_.size() > capacity_) {
        index_.erase(order_.back().first);
        order_.pop_back();
    }
}

void BlockCache::clear() {
    order_.clear();
    index_.clear();
}

}  // namespace engine
