// The memory manager: recorded heap blocks, the low-memory arena and locked ranges.
#include "frame/memstack.h"

#include "frame/error.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

std::array<mem_table_entry, MEM_STACK> mem_table{};
std::array<mem_table_entry, MEMV_STACK> vmem_table{};
int32_t mem_current_bytes = 0, mem_peak_bytes = 0, mem_block_count = 0;
int32_t vmem_current_bytes = 0, vmem_peak_bytes = 0;
std::array<mem_lock_entry, MEM_LOCK_MAX> mem_lock_table{};
int mem_lock_count = 0;
arena_region low_arena{}, main_arena{}, cache_arena{};

namespace {

bool g_exit_registered = false;

arena_header* header_at(const arena_region* arena, int32_t offset) {
    return reinterpret_cast<arena_header*>(arena->start + offset);
}

int32_t offset_of(const arena_region* arena, const arena_header* h) {
    return static_cast<int32_t>(reinterpret_cast<const uint8_t*>(h) - arena->start);
}

arena_header* next_header(const arena_region* arena, arena_header* h) {
    return header_at(arena, offset_of(arena, h) + 16 + h->size);
}

template <size_t N>
void record_block(std::array<mem_table_entry, N>& table, int32_t& current, int32_t& peak, void* block, int32_t size,
                  const char* full_message, void (*release)(void*)) {
    for (auto& entry : table) {
        if (entry.block == nullptr) {
            entry = {block, size};
            current += size;
            if (current > peak) peak = current;
            return;
        }
    }
    // The block is handed back first, so a handler that survives the raise loses nothing.
    release(block);
    raise_dorun_error(full_message, "", ERR_GENERAL);
}

template <size_t N>
bool unrecord_block(std::array<mem_table_entry, N>& table, int32_t& current, void* block) {
    for (auto& entry : table) {
        if (entry.block == block) {
            current -= entry.size;
            entry = {nullptr, 0};
            return true;
        }
    }
    return false;
}

int32_t checked_size(size_t size, const char* out_of_memory) {
    if (size > static_cast<size_t>(INT32_MAX - 16)) {
        error_value = INT32_MAX;
        raise_dorun_error(out_of_memory, "", ERR_OUT_OF_MEMORY);
    }
    return static_cast<int32_t>(size);
}

void* heap_block(size_t size, const char* zero_message, const char* out_of_memory) {
    if (size == 0) raise_dorun_error(zero_message, "", ERR_ZERO_REQUEST);
    int32_t n = checked_size(size, out_of_memory);
    void* block = std::malloc(size);
    if (block == nullptr) {
        error_value = n;
        raise_dorun_error(out_of_memory, "", ERR_OUT_OF_MEMORY);
    }
    record_block(mem_table, mem_current_bytes, mem_peak_bytes, block, n, "Increase MEM_STACK in memstack", std::free);
    ++mem_block_count;
    return block;
}

}  // namespace

void* mmalloc(size_t size) {
    return heap_block(size, "Request for 0 bytes of memory mmalloc", "Out of memory mmalloc");
}

void* cmalloc(size_t size) {
    void* block = heap_block(size, "Request for 0 bytes of memory cmalloc", "Out of memory mmalloc");
    std::memset(block, 0, size);
    return block;
}

void* lmalloc(size_t size) {
    if (size == 0) raise_dorun_error("Request for 0 bytes of memory lmalloc", "", ERR_ZERO_REQUEST);
    // A request the arena cannot hold goes to the heap like one it has no room for.
    if (low_arena.start == nullptr || size > static_cast<size_t>(low_arena.size)) return mmalloc(size);
    auto n = static_cast<int32_t>(size);
    void* block = arena_alloc(n, &low_arena);
    if (block == nullptr) return mmalloc(size);
    record_block(mem_table, mem_current_bytes, mem_peak_bytes, block, n, "Increase MEM_STACK in memstack",
                 [](void* b) { arena_free(b, &low_arena); });
    ++mem_block_count;
    return block;
}

void mfree_block(void* block) {
    if (block == nullptr) return;
    if (!unrecord_block(mem_table, mem_current_bytes, block))
        raise_dorun_error("Attempt to free an unrecorded malloc", "", ERR_GENERAL);
    --mem_block_count;
    if (arena_contains(&low_arena, block))
        arena_free(block, &low_arena);
    else
        std::free(block);
}

void* vmalloc(size_t size) {
    if (size == 0) raise_dorun_error("Request for 0 bytes of memory vmalloc", "", ERR_ZERO_REQUEST);
    int32_t n = checked_size(size, "Out of memory vmalloc");
    void* block = std::malloc(size);
    if (block == nullptr) {
        error_value = n;
        raise_dorun_error("Out of memory vmalloc", "", ERR_OUT_OF_MEMORY);
    }
    record_block(vmem_table, vmem_current_bytes, vmem_peak_bytes, block, n, "Increase MEMV_STACK in memstack", std::free);
    return block;
}

void vfree(void* block) {
    if (block == nullptr) return;
    if (!unrecord_block(vmem_table, vmem_current_bytes, block))
        raise_dorun_error("Attempt to free an unrecorded vmalloc", "", ERR_GENERAL);
    std::free(block);
}

void init_memstack() {
    if (!g_exit_registered) {
        g_exit_registered = true;
        std::atexit(memstack_exit);
    }
    mem_table.fill({nullptr, 0});
    vmem_table.fill({nullptr, 0});
    mem_current_bytes = mem_peak_bytes = mem_block_count = 0;
    vmem_current_bytes = vmem_peak_bytes = 0;
}

void init_main_arena() {
    // The main arena has no size: every ordinary block comes from the heap. What the program
    // holds at once is a few tens of megabytes, mostly pictures read whole at start; the heap is
    // taken in one large step. It stays in small pages: large ones would keep up to 2 MB more of
    // it in memory, wherever the heap happens to start, to spare a few hundred page faults.
    static bool heap_taken = false;
    if (heap_taken) return;
    heap_taken = true;
    mallopt(M_MMAP_THRESHOLD, HEAP_STEP);
    mallopt(M_TRIM_THRESHOLD, 2 * HEAP_STEP);
    mallopt(M_TOP_PAD, HEAP_STEP);
    void* probe = std::malloc(1 << 20);
    // Kept from being folded away with its free: the step is what this block is for.
    asm volatile("" : : "r"(probe) : "memory");
    std::free(probe);
}

void memstack_populate_heap(size_t bytes) {
    // The heap's free top starts where its top chunk does; the chunk runs to the break. A top
    // smaller than what is asked for is grown first, as the blocks would grow it, by the step:
    // the heap's start takes its step only when its probe finds no room, and a heap that served
    // other work before may have room for the probe and little more.
    struct mallinfo2 info = mallinfo2();
    if (info.keepcost < bytes) {
        void* grow = std::malloc(bytes);
        asm volatile("" : : "r"(grow) : "memory");
        std::free(grow);
        info = mallinfo2();
    }
    auto* end = static_cast<uint8_t*>(sbrk(0));
    if (end == reinterpret_cast<uint8_t*>(-1) || info.keepcost == 0) return;
    // All of it is made resident at the top, whatever room lies free below: that room lies in
    // pieces, which a block larger than each of them passes by for the top, and what it does take
    // was resident already.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(end - info.keepcost) + page - 1) & ~(page - 1);
    const uintptr_t to = std::min(from + bytes, reinterpret_cast<uintptr_t>(end) & ~(page - 1));
    // A kernel that cannot do it leaves the pages to be faulted in one by one, as they would be.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

void init_low_arena() {
    if (LOW_ARENA_SIZE == 0 || low_arena.start != nullptr) return;
    // Fresh pages from the system are zero already and become real only where the arena is
    // used: filling them here would touch all 700000 bytes at start for nothing.
    void* memory = mmap(nullptr, LOW_ARENA_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        error_value = LOW_ARENA_SIZE;
        raise_dorun_error("Insufficient Low Memory!", "", ERR_LOW_MEMORY);
    }
    arena_make(&low_arena, memory, LOW_ARENA_SIZE);
    low_arena.allocation = memory;
}

void memstack_exit() {
    mem_unlock_all();
    if (low_arena.allocation != nullptr) munmap(low_arena.allocation, LOW_ARENA_SIZE);
    for (arena_region* arena : {&low_arena, &main_arena, &cache_arena}) {
        if (arena != &low_arena) std::free(arena->allocation);
        *arena = {};
    }
}

void mem_lock(const void* address, size_t length) {
    if (mem_lock_count >= MEM_LOCK_MAX) raise_dorun_error("Too many memory blocks to lock!", "", ERR_LOCK);
    // Nothing pages our memory out from under the timer: recording the range is all.
    mem_lock_table[mem_lock_count++] = {address, length};
}

void mem_unlock_all() {
    while (mem_lock_count > 0) mem_lock_table[--mem_lock_count] = {nullptr, 0};
}

void arena_make(arena_region* arena, void* memory, int32_t size) {
    auto address = reinterpret_cast<uintptr_t>(memory);
    uintptr_t aligned = (address + 15) & ~static_cast<uintptr_t>(15);
    size -= static_cast<int32_t>(aligned - address);
    size -= 16;
    size &= ~15;
    arena->start = reinterpret_cast<uint8_t*>(aligned);
    arena->size = size;
    *header_at(arena, 0) = {0, -1, size - 32, 0};
    *header_at(arena, size - 16) = {0, 0, 0, 0};
}

void* arena_alloc(int32_t size, arena_region* arena) {
    if (arena->start == nullptr || size <= 0) return nullptr;
    int32_t q = (size + 15) & ~15;
    for (arena_header* h = header_at(arena, 0); h->size != 0; h = next_header(arena, h)) {
        if (h->in_use || h->size < q) continue;
        if (h->size > q + 32) {
            int32_t h_offset = offset_of(arena, h);
            arena_header* split = header_at(arena, h_offset + 16 + q);
            *split = {0, h_offset, h->size - q - 16, 0};
            next_header(arena, split)->previous = offset_of(arena, split);
            h->size = q;
        }
        h->in_use = 1;
        return reinterpret_cast<uint8_t*>(h) + 16;
    }
    return nullptr;
}

void arena_free(void* block, arena_region* arena) {
    auto* h = reinterpret_cast<arena_header*>(static_cast<uint8_t*>(block) - 16);
    if (offset_of(arena, h) != 0 && !h->in_use) return;
    arena_header* current = h;
    if (h->previous >= 0 && !header_at(arena, h->previous)->in_use) {
        current = header_at(arena, h->previous);
        current->size += h->size + 16;
    } else {
        h->in_use = 0;
    }
    arena_header* next = next_header(arena, current);
    next->previous = offset_of(arena, current);
    if (!next->in_use && next->size != 0) {
        current->size += next->size + 16;
        next_header(arena, current)->previous = offset_of(arena, current);
    }
}

bool arena_contains(const arena_region* arena, const void* block) {
    auto p = static_cast<const uint8_t*>(block);
    return arena->start != nullptr && p >= arena->start && p < arena->start + arena->size;
}
