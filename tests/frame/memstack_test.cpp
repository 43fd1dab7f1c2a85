// The memory manager: recording, its fatal conditions, the arena's first fit, splits and merges.
#include "frame/memstack.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct memstack_fixture : ::testing::Test {
    fatal_guard guard;
    void SetUp() override { init_memstack(); }
    void TearDown() override {
        for (auto& entry : mem_table)
            if (entry.block != nullptr) mfree(entry.block);
    }
};

using MemStack = memstack_fixture;

long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Every sanitizer that brings an allocator of its own (address, thread, memory, leak, and the
// hardware-assisted address sanitizer) answers this; the C library's allocator does not.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

// The bound is the C library's heap's: a sanitizer's allocator takes its blocks elsewhere, from
// pages of its own that the population of the heap's top never touches.
TEST_F(MemStack, APopulatedHeapTopTakesBlocksWithoutFaults) {
    if (__sanitizer_get_allocated_size != nullptr)
        GTEST_SKIP() << "under a sanitizer, whose allocator keeps its blocks apart from the C library's heap";
    init_main_arena();
    constexpr size_t SIZE = 8 << 20;   // 2048 pages, more than any earlier case touched
    memstack_populate_heap(SIZE + (1 << 20));
    const long before = page_faults();
    auto* block = static_cast<char*>(std::malloc(SIZE));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, SIZE);
    asm volatile("" : : "r"(block) : "memory");   // the writes are what is measured
    const long faults = page_faults() - before;
    std::free(block);
    EXPECT_LT(faults, 64);
}

TEST_F(MemStack, FreeOfNullReturnsNullAndChangesNothing) {
    int* p = nullptr;
    EXPECT_EQ(mfree(p), nullptr);
    EXPECT_EQ(mem_current_bytes, 0);
}

TEST_F(MemStack, CountsReturnAndPeakStays) {
    void* a = mmalloc(1000);
    void* b = cmalloc(500);
    EXPECT_EQ(mem_current_bytes, 1500);
    EXPECT_EQ(mem_block_count, 2);
    a = mfree(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(mem_current_bytes, 500);
    EXPECT_EQ(mem_peak_bytes, 1500);
    b = mfree(b);
    EXPECT_EQ(mem_current_bytes, 0);
    EXPECT_EQ(mem_block_count, 0);
    EXPECT_EQ(mem_peak_bytes, 1500);
}

TEST_F(MemStack, CmallocZeroFills) {
    auto* p = static_cast<unsigned char*>(cmalloc(4096));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
    mfree(p);
}

struct zero_case {
    void* (*allocate)(size_t);
    const char* message;
};

TEST_F(MemStack, ZeroByteRequestsAreFatal) {
    const zero_case cases[] = {
        {mmalloc, "Request for 0 bytes of memory mmalloc"},
        {cmalloc, "Request for 0 bytes of memory cmalloc"},
        {lmalloc, "Request for 0 bytes of memory lmalloc"},
    };
    for (const auto& c : cases) {
        try {
            c.allocate(0);
            FAIL() << c.message;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.number, 103);
        }
    }
}

TEST_F(MemStack, ExhaustionIsFatalWithTheSizeAsValue) {
    // cmalloc and lmalloc fail as mmalloc does: only their zero-byte texts are their own.
    for (auto allocate : {mmalloc, cmalloc, lmalloc}) {
        try {
            allocate(static_cast<size_t>(1) << 62);
            FAIL();
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "Out of memory mmalloc");
            EXPECT_EQ(e.number, 104);
            EXPECT_GT(error_value, 0);
        }
        error_value = 0;
    }
}

TEST_F(MemStack, FreeingTwiceIsFatal) {
    void* p = mmalloc(16);
    void* copy = p;
    p = mfree(p);
    try {
        mfree(copy);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Attempt to free an unrecorded malloc");
        EXPECT_EQ(e.number, 100);
        EXPECT_EQ(error_state.Dorun, 100);
    }
}

TEST_F(MemStack, TheThousandthBlockFitsTheNextIsFatal) {
    std::vector<void*> blocks;
    for (int i = 0; i < MEM_STACK; ++i) blocks.push_back(mmalloc(8));
    try {
        mmalloc(8);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Increase MEM_STACK in memstack");
        EXPECT_EQ(e.number, 100);
    }
}

TEST_F(MemStack, TooManyLockedRangesIsFatal) {
    mem_unlock_all();
    int x = 0;
    for (int i = 0; i < MEM_LOCK_MAX; ++i) mem_lock(&x, sizeof x);
    try {
        mem_lock(&x, sizeof x);
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Too many memory blocks to lock!");
        EXPECT_EQ(e.number, 102);
    }
    mem_unlock_all();
    EXPECT_EQ(mem_lock_count, 0);
}

// A small arena, so its headers can be read back.
struct arena_fixture : ::testing::Test {
    alignas(16) unsigned char memory[1024 + 16];
    arena_region arena{};
    void SetUp() override { arena_make(&arena, memory, 1024 + 16); }
    arena_header* header_of(void* block) { return reinterpret_cast<arena_header*>(static_cast<uint8_t*>(block) - 16); }
    arena_header* first() { return reinterpret_cast<arena_header*>(arena.start); }
};

using Arena = arena_fixture;

TEST_F(Arena, MadeWithOneFreeBlockAndAClosingHeader) {
    EXPECT_EQ(arena.size, 1024);
    EXPECT_EQ(first()->size, 1024 - 32);
    EXPECT_EQ(first()->in_use, 0);
    auto* closing = reinterpret_cast<arena_header*>(arena.start + 1024 - 16);
    EXPECT_EQ(closing->size, 0);
    EXPECT_EQ(closing->previous, 0);
}

TEST_F(Arena, SeventeenBytesTakeThirtyTwo) {
    void* p = arena_alloc(17, &arena);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header_of(p)->size, 32);
    EXPECT_EQ(header_of(p)->in_use, 1);
}

TEST_F(Arena, SmallSurplusIsTakenWholeLargerIsSplit) {
    struct fit_case {
        int32_t free_size;
        int32_t taken_size;
    };
    const fit_case cases[] = {{32, 32}, {48, 48}, {64, 64}, {80, 32}, {128, 32}};
    for (const auto& c : cases) {
        SetUp();
        // Carve a free block of the wanted size in front of a used one.
        void* hole = arena_alloc(c.free_size, &arena);
        void* wall = arena_alloc(16, &arena);
        ASSERT_NE(wall, nullptr);
        arena_free(hole, &arena);
        ASSERT_EQ(header_of(hole)->size, c.free_size);
        void* p = arena_alloc(17, &arena);
        EXPECT_EQ(p, hole) << c.free_size;
        EXPECT_EQ(header_of(p)->size, c.taken_size) << c.free_size;
        if (c.taken_size != c.free_size) {
            auto* rest = reinterpret_cast<arena_header*>(static_cast<uint8_t*>(p) + 32);
            EXPECT_EQ(rest->in_use, 0);
            EXPECT_EQ(rest->size, c.free_size - 32 - 16);
        }
    }
}

TEST_F(Arena, NeighboursMergeIntoOneBlock) {
    void* a = arena_alloc(32, &arena);
    void* b = arena_alloc(48, &arena);
    void* c = arena_alloc(16, &arena);
    ASSERT_NE(c, nullptr);
    arena_free(a, &arena);
    arena_free(b, &arena);
    EXPECT_EQ(header_of(a)->in_use, 0);
    EXPECT_EQ(header_of(a)->size, 32 + 48 + 16);
    // The block after the merged one points back at it.
    EXPECT_EQ(header_of(c)->previous, 0);
    arena_free(c, &arena);
    EXPECT_EQ(first()->size, 1024 - 32);
}

TEST_F(Arena, FullArenaGivesNothing) {
    EXPECT_EQ(arena_alloc(2000, &arena), nullptr);
    void* all = arena_alloc(1024 - 32, &arena);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(arena_alloc(16, &arena), nullptr);
}

TEST_F(MemStack, LowMemoryBlocksComeFromTheArenaAndGoBack) {
    init_low_arena();
    // The arena starts all zeros, to its last byte.
    const uint8_t* first = low_arena.start + 16;
    const uint8_t* last = low_arena.start + low_arena.size - 17;
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*last, 0);
    void* p = lmalloc(100);
    EXPECT_TRUE(arena_contains(&low_arena, p));
    EXPECT_EQ(mem_current_bytes, 100);
    p = mfree(p);
    EXPECT_EQ(mem_current_bytes, 0);
    // Bigger than the arena: the heap serves it, still recorded.
    void* big = lmalloc(LOW_ARENA_SIZE * 2);
    EXPECT_FALSE(arena_contains(&low_arena, big));
    EXPECT_EQ(mem_block_count, 1);
    mfree(big);
}

}  // namespace
