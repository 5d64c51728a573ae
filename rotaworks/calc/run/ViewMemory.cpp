// Memory for the rows of a run's views, cut from 2 MB chunks the system may back with huge pages.
#include "run/ViewMemory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace rotaworks {

namespace {

constexpr std::size_t kChunk = std::size_t(2) << 20; // one huge page
constexpr std::size_t kGrain = 16;                   // block sizes are multiples of it
constexpr std::size_t kLargestBlock = 4096;          // larger requests go to the heap

// Blocks of up to 4 KB cut from 2 MB chunks that are mapped on a 2 MB boundary and offered to the
// system for huge pages; a freed block waits in the free list of its size for the next request of
// that size. Every chunk goes back to the system when the last block is freed.
class ViewPool {
public:
    void* allocate(std::size_t bytes, std::size_t alignment) {
        if (bytes > kLargestBlock || alignment > kGrain)
            return ::operator new(bytes, std::align_val_t(alignment));
        const std::size_t size = blockSize(bytes);
        const std::lock_guard<std::mutex> hold(lock_);
        void* p = nullptr;
        Block*& free = free_[size / kGrain];
        if (free) {
            p = free;
            free = free->next;
        } else {
            if (left_ < size) newChunk();
            p = next_;
            next_ += size;
            left_ -= size;
        }
        ++live_;
        return p;
    }

    void free(void* p, std::size_t bytes, std::size_t alignment) noexcept {
        if (bytes > kLargestBlock || alignment > kGrain) {
            ::operator delete(p, bytes, std::align_val_t(alignment));
            return;
        }
        const std::lock_guard<std::mutex> hold(lock_);
        Block*& free = free_[blockSize(bytes) / kGrain];
        free = new (p) Block{free};
        if (--live_ == 0) releaseChunks();
    }

private:
    struct Block {
        Block* next;
    };

    static std::size_t blockSize(std::size_t bytes) {
        return std::max(kGrain, (bytes + kGrain - 1) / kGrain * kGrain);
    }

    void newChunk() {
        // Map one chunk more than needed and give back the parts before and after the boundary.
        void* mapped = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kChunk - 1) / kChunk * kChunk;
        if (aligned > start) munmap(mapped, aligned - start);
        if (start + kChunk > aligned)
            munmap(reinterpret_cast<void*>(aligned + kChunk), start + kChunk - aligned);
        auto* chunk = reinterpret_cast<char*>(aligned);
        // Advice only: without huge pages the chunk works with small ones.
        madvise(chunk, kChunk, MADV_HUGEPAGE);
        chunks_.push_back(chunk);
        next_ = chunk;
        left_ = kChunk;
    }

    void releaseChunks() noexcept {
        for (char* chunk : chunks_)
            munmap(chunk, kChunk);
        chunks_.clear();
        free_.fill(nullptr);
        next_ = nullptr;
        left_ = 0;
    }

    std::mutex lock_;
    std::vector<char*> chunks_;
    std::array<Block*, kLargestBlock / kGrain + 1> free_{};
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t live_ = 0; // blocks handed out and not freed
};

// Never destroyed, so views that outlive the other static objects can still free their rows.
ViewPool& pool() {
    static ViewPool* const p = new ViewPool;
    return *p;
}

} // namespace

void* AllocateViewMemory(std::size_t bytes, std::size_t alignment) {
    return pool().allocate(bytes, alignment);
}

void FreeViewMemory(void* p, std::size_t bytes, std::size_t alignment) noexcept {
    pool().free(p, bytes, alignment);
}

} // namespace rotaworks
