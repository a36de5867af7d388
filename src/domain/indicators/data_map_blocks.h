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
    const std::size_t need = kMapBytes + entries * sizeof(PlotDataMap::Entries::value_type) + 2 * kAlign;
    if (block_ == nullptr || !block_->fits(need)) {
      release();
      block_ = Block::create(need > kBlockBytes / 4 ? need * 4 : kBlockBytes);
    }
    auto map = std::allocate_shared<PlotDataMap>(Allocator<PlotDataMap>(block_), block_);
    map->reserve(entries);
    return map;
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  // What a shared map's count and map take, generously.
  static constexpr std::size_t kMapBytes = sizeof(PlotDataMap) + 64;

  class Block final : public std::pmr::memory_resource {
   public:
    static Block* create(std::size_t room) {
      void* raw = ::operator new(sizeof(Block) + room, std::align_val_t{kAlign});
      return new (raw) Block(room);
    }
    bool fits(std::size_t bytes) const { return used_ + bytes <= room_; }
    void hold() { holders_.fetch_add(1, std::memory_order_relaxed); }
    void drop() {
      if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~Block();
        ::operator delete(static_cast<void*>(this), std::align_val_t{kAlign});
      }
    }

   private:
    explicit Block(std::size_t room) : room_(room) {}
    unsigned char* start() { return reinterpret_cast<unsigned char*>(this) + sizeof(Block); }
    bool inside(const void* p) {
      const auto* c = static_cast<const unsigned char*>(p);
      return c >= start() && c < start() + room_;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
      const std::size_t align = alignment < kAlign ? kAlign : alignment;
      const std::size_t at = (used_ + align - 1) / align * align;
      if (align > kAlign || at + bytes > room_) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
      used_ = at + bytes;
      return start() + at;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
      // Room inside the block comes back with the block.
      if (!inside(p)) std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::size_t room_;
    std::size_t used_ = 0;
    // The owner's hold and one per allocator alive (each map's shared count keeps one).
    std::atomic<std::size_t> holders_{1};
  };

  template <typename T>
  struct Allocator {
    using value_type = T;
    explicit Allocator(Block* b) : block(b) { block->hold(); }
    template <typename U>
    Allocator(const Allocator<U>& o) : block(o.block) {
      block->hold();
    }
    Allocator(const Allocator& o) : block(o.block) { block->hold(); }
    Allocator& operator=(const Allocator&) = delete;
    ~Allocator() { block->drop(); }
    T* allocate(std::size_t n) { return static_cast<T*>(block->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { block->deallocate(p, n * sizeof(T), alignof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>& o) const {
      return block == o.block;
    }
    Block* block;
  };

  void release() {
    if (block_ != nullptr) block_->drop();
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace zedevid
