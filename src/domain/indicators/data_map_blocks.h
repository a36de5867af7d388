#pragma once

// Shared data maps carved from large blocks: a history pass that attaches a map to every candle
// makes one allocation per block instead of two per candle. A block holds the maps' shared
// counts, the maps and their entries side by side; it is freed when the last map made in it is
// released, on whichever thread that happens. Entries a refill adds beyond the block's room go to
// the heap. Making maps is for one thread, like the kind that owns the blocks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>

#include "domain/indicators/plot.h"

namespace zedevid {

class DataMapBlocks {
 public:
  DataMapBlocks() = default;
  DataMapBlocks(const DataMapBlocks&) {}
  DataMapBlocks& operator=(const DataMapBlocks&) { return *this; }
  ~DataMapBlocks() { release(); }

  // An empty map with room for `entries` entries.
  std::shared_ptr<PlotDataMap> make(std::size_t entries) {
    Block* block = blockWithRoom(kMapBytes + entries * sizeof(PlotDataMap::Entries::value_type) + 2 * kAlign);
    auto map = std::allocate_shared<PlotDataMap>(Allocator<PlotDataMap>(block), block);
    map->reserve(entries);
    return map;
  }

  // A map of type `M` (a record's map, which keeps no entries of its own) made of `args`.
  template <typename M, typename... Args>
  std::shared_ptr<M> makeOf(Args&&... args) {
    Block* block = blockWithRoom(sizeof(M) + kCountBytes + 2 * kAlign);
    return std::allocate_shared<M>(Allocator<M>(block), std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  // What a shared count takes beside its object, generously.
  static constexpr std::size_t kCountBytes = 64;
  static constexpr std::size_t kMapBytes = sizeof(PlotDataMap) + kCountBytes;

  class Block final : public std::pmr::memory_resource {
   public:
    static Block* create(std::size_t room) {
      void* raw = ::operator new(sizeof(Block) + room, std::align_val_t{kAlign});
      return new (raw) Block(room);
    }
    bool fits(std::size_t bytes) const { return used_ + bytes <= room_; }
    // The owner lets go: with it, the holds it took ahead and did not hand out. Maps made in the block
    // may still grow their entries in it later, one hold at a time.
    void release() {
      const std::size_t holds = 1 + prepaid_;
      prepaid_ = 0;
      released_ = true;
      drop(holds);
    }

   private:
    void drop(std::size_t holds) {
      if (holders_.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
        this->~Block();
        ::operator delete(static_cast<void*>(this), std::align_val_t{kAlign});
      }
    }
    // Each allocation holds the block until it is given back. Only the owner's thread allocates, so
    // it takes holds a batch at a time and hands them out without an atomic step per map.
    void holdOne() {
      if (released_) {
        holders_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      if (prepaid_ == 0) {
        holders_.fetch_add(kPrepaid, std::memory_order_relaxed);
        prepaid_ = kPrepaid;
      }
      --prepaid_;
    }

    explicit Block(std::size_t room) : room_(room) {}
    unsigned char* start() { return reinterpret_cast<unsigned char*>(this) + sizeof(Block); }
    bool inside(const void* p) {
      const auto* c = static_cast<const unsigned char*>(p);
      return c >= start() && c < start() + room_;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
      holdOne();
      const std::size_t at = (used_ + alignment - 1) / alignment * alignment;
      if (alignment > kAlign || at + bytes > room_) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
      used_ = at + bytes;
      return start() + at;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
      // Room inside the block comes back with the block.
      if (!inside(p)) std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
      drop(1);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::size_t room_;
    std::size_t used_ = 0;
    static constexpr std::size_t kPrepaid = 256;
    // The owner's hold, one per allocation not given back, and the ones taken ahead.
    std::atomic<std::size_t> holders_{1};
    // The owner's thread only.
    std::size_t prepaid_ = 0;
    bool released_ = false;
  };

  template <typename T>
  struct Allocator {
    using value_type = T;
    // What it allocates holds the block, not the allocator.
    explicit Allocator(Block* b) : block(b) {}
    template <typename U>
    Allocator(const Allocator<U>& o) : block(o.block) {}
    Allocator(const Allocator& o) = default;
    Allocator& operator=(const Allocator&) = delete;
    T* allocate(std::size_t n) { return static_cast<T*>(block->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { block->deallocate(p, n * sizeof(T), alignof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>& o) const {
      return block == o.block;
    }
    Block* block;
  };

  Block* blockWithRoom(std::size_t need) {
    if (block_ == nullptr || !block_->fits(need)) {
      release();
      block_ = Block::create(need > kBlockBytes / 4 ? need * 4 : kBlockBytes);
    }
    return block_;
  }

  void release() {
    if (block_ != nullptr) block_->release();
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace zedevid
