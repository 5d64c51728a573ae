// Memory for the rows of a run's views, cut from 2 MB chunks the system may back with huge pages.
#include "run/ViewMemory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <sys/mman.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace rotaworks {

namespace {

constexpr std::size_t kChunk = std::size_t(2) << 20; // one huge page
constexpr std::size_t kGrain = 16;                   // block sizes are multiples of it
constexpr std::size_t kLargestBlock = 4096;          // larger requests go to the heap

// Blocks of up to 4 KB cut from 2 MB chunks that are mapped on a 2 MB boundary and offered to the
// system for huge pages; a freed block waits in the free list of its size for the next request of
// that size. A chunk goes back to the system once none of its blocks is in use: every chunk when the
// last block is freed, and, while some views keep a few rows (an empty deque keeps one block), the
// emptied chunks a few at a time.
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
        const auto chunk = chunks_.find(chunkOf(p));
        if (chunk->second++ == 0 && chunk->first != current_) --emptyChunks_;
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
        if (--live_ == 0) {
            releaseChunks();
            return;
        }
        const auto chunk = chunks_.find(chunkOf(p));
        if (--chunk->second == 0 && chunk->first != current_ && ++emptyChunks_ >= kEmptyChunksKept)
            releaseEmptyChunks();
    }

    void releaseEmpty() {
        const std::lock_guard<std::mutex> hold(lock_);
        if (emptyChunks_ > 0) releaseEmptyChunks();
    }

    std::size_t mapped() {
        const std::lock_guard<std::mutex> hold(lock_);
        return chunks_.size() * kChunk;
    }

private:
    struct Block {
        Block* next;
    };
    // Emptied chunks kept for the next requests before they go back to the system.
    static constexpr std::size_t kEmptyChunksKept = 4;

    static std::size_t blockSize(std::size_t bytes) {
        return std::max(kGrain, (bytes + kGrain - 1) / kGrain * kGrain);
    }
    static char* chunkOf(void* p) {
        return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) / kChunk * kChunk);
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
        // The chunk cut so far may already be empty again.
        if (current_ && chunks_[current_] == 0) ++emptyChunks_;
        chunks_.emplace(chunk, 0);
        current_ = chunk;
        next_ = chunk;
        left_ = kChunk;
    }

    void releaseChunks() noexcept {
        for (const auto& [chunk, live] : chunks_)
            munmap(chunk, kChunk);
        chunks_.clear();
        free_.fill(nullptr);
        current_ = nullptr;
        next_ = nullptr;
        left_ = 0;
        emptyChunks_ = 0;
    }

    // Takes the free blocks of the chunks no block is used of out of the free lists, and gives those
    // chunks back.
    void releaseEmptyChunks() noexcept {
        const auto empty = [this](void* p) {
            const char* chunk = chunkOf(p);
            return chunk != current_ && chunks_.find(chunkOf(p))->second == 0;
        };
        for (Block*& list : free_) {
            Block** link = &list;
            while (*link) {
                if (empty(*link))
                    *link = (*link)->next;
                else
                    link = &(*link)->next;
            }
        }
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (it->second == 0 && it->first != current_) {
                munmap(it->first, kChunk);
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
        emptyChunks_ = 0;
    }

    std::mutex lock_;
    std::unordered_map<char*, std::size_t> chunks_; // blocks in use of each chunk
    std::array<Block*, kLargestBlock / kGrain + 1> free_{};
    char* current_ = nullptr; // the chunk new blocks are cut from
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t live_ = 0;        // blocks handed out and not freed
    std::size_t emptyChunks_ = 0; // chunks other than the current one with no block in use
};

// Never destroyed, so views that outlive the other static objects can still free their rows.
ViewPool& pool() {
    static ViewPool* const p = new ViewPool;
    return *p;
}

} // namespace

std::size_t ViewMemoryMapped() {
    return pool().mapped();
}

void ReleaseEmptyViewMemory() {
    pool().releaseEmpty();
}

void GiveFreedHeapBack() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

void* AllocateViewMemory(std::size_t bytes, std::size_t alignment) {
    return pool().allocate(bytes, alignment);
}

void FreeViewMemory(void* p, std::size_t bytes, std::size_t alignment) noexcept {
    pool().free(p, bytes, alignment);
}

} // namespace rotaworks
