#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// A small least-recently-used cache of index blocks by page number. Bounded, so that holding a
// large table open costs little memory; blocks are shared so a reader keeps the one it looks
// at even when it is evicted meanwhile.
class BlockCache {
  public:
    using Block = std::shared_ptr<const std::string>;

    explicit BlockCache(size_t capacity) : capacity_(capacity) {}

    Block find(uint32_t page);
    void put(uint32_t page, Block block);
    void clear();

  private:
    size_t capacity_;
    std::list<std::pair<uint32_t, Block>> order_;  // most recent first
    std::unordered_map<uint32_t, std::list<std::pair<uint32_t, Block>>::iterator> index_;
};

}  // namespace engine
