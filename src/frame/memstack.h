// The memory manager: every long-lived block is recorded, failures are fatal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int MEM_STACK = 1000;
constexpr int MEMV_STACK = 100;
constexpr int MEM_LOCK_MAX = 128;
constexpr int32_t LOW_ARENA_SIZE = 700000;
constexpr int32_t MAIN_ARENA_SIZE = 0;
constexpr int32_t HEAP_STEP = 64 << 20;
constexpr int32_t CACHE_ARENA_SIZE = 0;

struct mem_table_entry {
    void* block;
    int32_t size;
};

struct mem_lock_entry {
    const void* address;
    size_t length;
};

// An arena block header: 16 bytes in front of each data area. The previous header is kept
// as an offset from the arena's start (-1 for none) so the header stays 16 bytes wide.
struct arena_header {
    int32_t in_use;
    int32_t previous;
    int32_t size;
    int32_t reserved;
};
static_assert(sizeof(arena_header) == 16);

struct arena_region {
    uint8_t* start;      // first header, 16-aligned
    int32_t size;        // bytes from start to the end of the closing header
    void* allocation;    // what the heap gave, returned at exit
};

extern std::array<mem_table_entry, MEM_STACK> mem_table;
extern std::array<mem_table_entry, MEMV_STACK> vmem_table;
extern int32_t mem_current_bytes, mem_peak_bytes, mem_block_count;
extern int32_t vmem_current_bytes, vmem_peak_bytes;
extern std::array<mem_lock_entry, MEM_LOCK_MAX> mem_lock_table;
extern int mem_lock_count;
extern arena_region low_arena, main_arena, cache_arena;

void* mmalloc(size_t size);
void* cmalloc(size_t size);
void* lmalloc(size_t size);
void mfree_block(void* block);
// Always null, so callers write p = mfree(p).
template <typename T>
T* mfree(T* block) {
    mfree_block(const_cast<void*>(static_cast<const void*>(block)));
    return nullptr;
}

void* vmalloc(size_t size);
void vfree(void* block);

void init_memstack();
void init_main_arena();
// Makes resident in one step the next `bytes` of the heap's free top: each page faulted in alone
// costs a trap, far dearer than the kernel filling them in a row. Only for memory about to be
// used: it stays resident.
void memstack_populate_heap(size_t bytes);
void init_low_arena();
void memstack_exit();

void mem_lock(const void* address, size_t length);
void mem_unlock_all();

// The first-fit block allocator over a region.
void arena_make(arena_region* arena, void* memory, int32_t size);
void* arena_alloc(int32_t size, arena_region* arena);
void arena_free(void* block, arena_region* arena);
bool arena_contains(const arena_region* arena, const void* block);
