// The message queue: delivery times, order, posts during dispatch and a full pool.
#include "recorder.h"
#include "sim/msg.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from an empty queue with recording modules installed. TearDown resets the
// module table after every test.
struct queue_fixture : ::testing::Test {
    void SetUp() override {
        install_recorders(true);
        msg_queue_init();
    }
    void TearDown() override { te_module_table_reset(); }
    // post always sends a four-byte payload, so each message carries a word the recorder can show.
    static void post(int module, uint32_t code, float time, int32_t value = 0) {
        msg_post(static_cast<uint8_t>(module), code, time, &value, sizeof value);
    }
    // delivered returns the message codes recorded since its last call and then clears the record,
    // so successive calls each see only new deliveries.
    static std::vector<uint32_t> delivered() {
        std::vector<uint32_t> codes;
        for (const auto& c : module_calls())
            if (c.what == "message") codes.push_back(c.code);
        module_calls().clear();
        return codes;
    }
};

using Queue = queue_fixture;

// Each case holds a posted time and the sim_time of the dispatch that follows. in_this_dispatch
// says whether that dispatch delivers the message or the next one, a second later, does.
struct timing_case {
    float time;
    float sim_time;          // of the dispatch
    bool in_this_dispatch;
};

// A message is due only when its time is strictly before sim_time: 0.5 goes at 1.0, but 1.0 waits.
// 0 and -1.5 go at once like MSG_NOW, while -1.5000001 waits one dispatch like MSG_NEXT_FRAME.
TEST_F(Queue, DeliveryTimes) {
    const timing_case cases[] = {
        {MSG_NOW, 1.0f, true},
        {0.0f, 1.0f, true},
        {-1.5f, 1.0f, true},
        {-1.5000001f, 1.0f, false},
        {MSG_NEXT_FRAME, 1.0f, false},
        {0.5f, 1.0f, true},     // timed and already past
        {1.0f, 1.0f, false},    // equal to sim_time: not yet due
        {1.5f, 1.0f, false},
    };
    for (const auto& c : cases) {
        // SetUp runs again for each case to empty the queue and the recorded calls.
        SetUp();
        post(MODULE_OS, 7, c.time);
        msg_dispatch(c.sim_time);
        EXPECT_EQ(delivered().size(), c.in_this_dispatch ? 1u : 0u) << c.time;
        // The second dispatch must deliver whatever the first held back, and nothing twice.
        msg_dispatch(c.sim_time + 1.0f);
        EXPECT_EQ(delivered().size(), c.in_this_dispatch ? 0u : 1u) << c.time;
    }
}

TEST_F(Queue, OrderWithinOneDispatch) {
    post(MODULE_AO, 1, MSG_NEXT_FRAME);   // left from the previous frame
    msg_dispatch(0.0f);
    EXPECT_TRUE(delivered().empty());
    post(MODULE_AO, 2, 5.0f);
    post(MODULE_AO, 3, 4.0f);
    post(MODULE_AO, 4, 4.0f);
    post(MODULE_AO, 5, MSG_NOW);
    post(MODULE_AO, 6, 4.0f);
    // Delivering code 3 posts code 9 for now, which shows where a post made during a dispatch
    // lands.
    module_message_action() = [](int, uint32_t code) {
        if (code == 3) msg_post(MODULE_AO, 9, MSG_NOW, nullptr, 0);
    };
    msg_dispatch(6.0f);
    // Next-frame first, then this frame's posts, then the due timed ones (time order, ties
    // in posting order), then what the handlers posted.
    EXPECT_EQ(delivered(), (std::vector<uint32_t>{1, 5, 3, 4, 6, 2, 9}));
    // Every record is back in the pool once the dispatch has delivered all of them, including the
    // one posted during it.
    EXPECT_EQ(msg_count_free(), MSG_POOL_SIZE);
}

// Code 1's handler posts 2, and 2's handler posts 3. Codes of 3 and above post nothing. The order
// 1, 10, 2, 3 shows that a handler's post queues behind the waiting messages but still arrives in
// the same dispatch, so a chain runs until it stops.
TEST_F(Queue, HandlerPostingToItselfIsReachedInTheSameDispatch) {
    module_message_action() = [](int module, uint32_t code) {
        if (code < 3) msg_post(static_cast<uint8_t>(module), code + 1, MSG_NOW, nullptr, 0);
    };
    post(MODULE_SE, 1, MSG_NOW);
    post(MODULE_SE, 10, MSG_NOW);
    msg_dispatch(0.0f);
    EXPECT_EQ(delivered(), (std::vector<uint32_t>{1, 10, 2, 3}));
}

// The pool-size posts fill the pool, and the extra post is dropped without disturbing them. The
// count stays at the pool size, and codes 0 through MSG_POOL_SIZE - 1 arrive in posting order.
TEST_F(Queue, FullPoolDropsThePostAndNothingElse) {
    for (int i = 0; i < MSG_POOL_SIZE; ++i) post(MODULE_AC, static_cast<uint32_t>(i), MSG_NOW);
    EXPECT_EQ(msg_count_free(), 0);
    post(MODULE_AC, 999, MSG_NOW);
    EXPECT_EQ(msg_count_current(), MSG_POOL_SIZE);
    msg_dispatch(0.0f);
    auto codes = delivered();
    ASSERT_EQ(codes.size(), static_cast<size_t>(MSG_POOL_SIZE));
    EXPECT_EQ(codes.front(), 0u);
    EXPECT_EQ(codes.back(), static_cast<uint32_t>(MSG_POOL_SIZE - 1));
}

// Modules 12 and 255 have no table entry. Their messages reach no one, yet their records return to
// the pool.
TEST_F(Queue, DestinationsOutsideTheTableAreConsumed) {
    post(12, 1, MSG_NOW);
    post(255, 1, MSG_NOW);
    msg_dispatch(0.0f);
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(msg_count_free(), MSG_POOL_SIZE);
}

// Only the first word is checked: bytes 00 01 02 03, read little-endian, give 0x03020100.
TEST_F(Queue, PayloadArrivesAndOversizedPayloadIsCut) {
    uint8_t big[300];
    for (int i = 0; i < 300; ++i) big[i] = static_cast<uint8_t>(i);
    msg_post(MODULE_VO, 50, MSG_NOW, big, 300);
    msg_dispatch(0.0f);
    ASSERT_EQ(module_calls().size(), 1u);
    EXPECT_EQ(module_calls()[0].payload, 0x03020100);
}

TEST_F(Queue, ShortOrMissingPayloadReadsAsZerosNotAnEarlierMessage) {
    uint32_t word = 0xDEADBEEF;
    uint8_t one = 0x7F;
    // Every message of the pool carries a full word first, so later posts reuse dirty records.
    for (int i = 0; i < MSG_POOL_SIZE; ++i) msg_post(MODULE_OS, 1, MSG_NOW, &word, sizeof word);
    msg_dispatch(0.0f);
    module_calls().clear();
    // These posts fill the pool, so the one-byte post of code 3 after them is dropped. Every
    // message delivered is code 2, with payload 0 although its record last held 0xDEADBEEF.
    for (int i = 0; i < MSG_POOL_SIZE; ++i) msg_post(MODULE_OS, 2, MSG_NOW, nullptr, 0);
    msg_post(MODULE_OS, 3, MSG_NOW, &one, 1);
    msg_dispatch(0.0f);
    ASSERT_EQ(module_calls().size(), static_cast<size_t>(MSG_POOL_SIZE));
    for (const auto& call : module_calls()) EXPECT_EQ(call.payload, 0);
    // After init, one word post and its dispatch leave 0xDEADBEEF in the record the next post
    // reuses. The one-byte payload must then read 0x7F, with its missing bytes zero.
    msg_queue_init();
    msg_post(MODULE_OS, 3, MSG_NOW, &word, sizeof word);
    msg_dispatch(0.0f);
    module_calls().clear();
    msg_post(MODULE_OS, 3, MSG_NOW, &one, 1);
    msg_dispatch(0.0f);
    ASSERT_EQ(module_calls().size(), 1u);
    EXPECT_EQ(module_calls()[0].payload, 0x7F);
}

// Init discards now, timed and next-frame messages alike. The second dispatch is past the timed
// message's 3.0 and still delivers nothing.
TEST_F(Queue, InitDropsUndeliveredMessages) {
    post(MODULE_OS, 1, MSG_NOW);
    post(MODULE_OS, 2, 3.0f);
    post(MODULE_OS, 3, MSG_NEXT_FRAME);
    msg_queue_init();
    msg_dispatch(10.0f);
    msg_dispatch(11.0f);
    EXPECT_TRUE(delivered().empty());
}

// The list primitives report failure by return value: nullptr from creating a list, and
// MSG_BAD_NODE from appending to a null list.
TEST(MsgList, PrimitivesReportTheirFailures) {
    msg_queue_init();
    // The queue's four lists took every header.
    EXPECT_EQ(msg_list_create(10, nullptr), nullptr);
    msg_node stray{};
    EXPECT_EQ(msg_list_append(nullptr, &stray), MSG_BAD_NODE);
}

}  // namespace
