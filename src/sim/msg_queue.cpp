// The message queue: four lists over a pool of 200 messages; no allocation after init.
#include "sim/msg.h"

#include "sim/te.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Each of the 200 records is tied to one pool node by msg_queue_init, and that pairing never
// changes: msg_post and msg_dispatch move the node between lists and reach the record through
// node->message.
std::array<message_record, MSG_POOL_SIZE> g_messages;
std::array<msg_node, MSG_POOL_SIZE> g_nodes;
// Marks the node slots that msg_node_alloc has handed out; msg_node_free clears one. After
// msg_queue_init all 200 are set, because every node sits in some list.
std::array<bool, MSG_POOL_SIZE> g_node_used;
std::array<msg_list, MSG_LIST_COUNT> g_lists;
std::array<bool, MSG_LIST_COUNT> g_list_used;

// These stay null until msg_queue_init runs; msg_post and msg_dispatch test g_free and run init on
// first use.
msg_list* g_free = nullptr;
msg_list* g_current = nullptr;
msg_list* g_next_frame = nullptr;
msg_list* g_timed = nullptr;

// Checks only that the pointer lies inside the node array, not that the slot is in use or
// unlinked.
bool node_in_pool(const msg_node* node) {
    return node != nullptr && node >= g_nodes.data() && node < g_nodes.data() + MSG_POOL_SIZE;
}

bool list_in_pool(const msg_list* list) {
    return list != nullptr && list >= g_lists.data() && list < g_lists.data() + MSG_LIST_COUNT;
}

// Does not check capacity; msg_list_append and msg_list_insert do that before calling.
void link_after_tail(msg_list* list, msg_node* node) {
    node->next = nullptr;
    node->previous = list->tail;
    if (list->tail != nullptr)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    ++list->count;
}

// `at` must already be in `list`; when `at` is the head, the new node becomes the head.
void link_before(msg_list* list, msg_node* at, msg_node* node) {
    node->next = at;
    node->previous = at->previous;
    if (at->previous != nullptr)
        at->previous->next = node;
    else
        list->head = node;
    at->previous = node;
    ++list->count;
}

}  // namespace

// As the timed list's order, insert places a node before the first node with a strictly later
// time, so times ascend and equal times keep posting order: with 2 and 5 queued, a new 5 walks
// past both (5 > 5 is false) and goes to the tail.
bool msg_time_later(const msg_node* a, const msg_node* b) { return a->message->time > b->message->time; }

// Takes the first of the 4 unused slots. msg_queue_init takes all 4, so later calls return null
// until a list is destroyed.
msg_list* msg_list_create(int capacity, msg_order_fn order) {
    for (int i = 0; i < MSG_LIST_COUNT; ++i) {
        if (g_list_used[i]) continue;
        g_list_used[i] = true;
        g_lists[i] = {nullptr, nullptr, order, capacity, 0};
        return &g_lists[i];
    }
    return nullptr;
}

msg_node* msg_node_alloc(message_record* message) {
    for (int i = 0; i < MSG_POOL_SIZE; ++i) {
        if (g_node_used[i]) continue;
        g_node_used[i] = true;
        g_nodes[i] = {nullptr, nullptr, message};
        return &g_nodes[i];
    }
    return nullptr;
}

int msg_list_append(msg_list* list, msg_node* node) {
    if (!node_in_pool(node)) return MSG_BAD_NODE;
    if (!list_in_pool(list)) return MSG_BAD_LIST;
    if (list->count >= list->capacity) return MSG_LIST_FULL;
    link_after_tail(list, node);
    return MSG_OK;
}

// With no order function the node goes to the head. The walk counter stops a looped chain: once
// more nodes are visited than `count` says, the insert gives up with MSG_LIST_CORRUPT.
int msg_list_insert(msg_list* list, msg_node* node) {
    if (!node_in_pool(node)) return MSG_BAD_NODE;
    if (!list_in_pool(list)) return MSG_BAD_LIST;
    if (list->count >= list->capacity) return MSG_LIST_FULL;
    if (list->head == nullptr) {
        link_after_tail(list, node);
        return MSG_OK;
    }
    if (list->order == nullptr) {
        link_before(list, list->head, node);
        return MSG_OK;
    }
    int walked = 0;
    for (msg_node* p = list->head; p != nullptr; p = p->next) {
        if (++walked > list->count) return MSG_LIST_CORRUPT;
        if (list->order(p, node)) {
            link_before(list, p, node);
            return MSG_OK;
        }
    }
    link_after_tail(list, node);
    return MSG_OK;
}

// Assumes `node` is linked in `list`; nothing is checked.
void msg_list_unlink(msg_list* list, msg_node* node) {
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        list->head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        list->tail = node->previous;
    node->next = node->previous = nullptr;
    --list->count;
}

void msg_list_move(msg_list* to, msg_list* from, msg_node* node) {
    msg_list_unlink(from, node);
    msg_list_append(to, node);
}

// Only clears the slot's used flag; the node's links are left as they are, so callers unlink
// first, as msg_list_destroy does.
void msg_node_free(msg_node* node) {
    if (node_in_pool(node)) g_node_used[static_cast<size_t>(node - g_nodes.data())] = false;
}

void msg_list_destroy(msg_list* list) {
    if (!list_in_pool(list)) return;
    while (list->head != nullptr) {
        msg_node* node = list->head;
        msg_list_unlink(list, node);
        msg_node_free(node);
    }
    g_list_used[static_cast<size_t>(list - g_lists.data())] = false;
}

// Flags are cleared before the creates, so the four lists take slots 0 to 3 in this order, and
// then all 200 nodes are appended to the free list.
void msg_queue_init() {
    g_node_used.fill(false);
    g_list_used.fill(false);
    g_free = msg_list_create(MSG_POOL_SIZE, nullptr);
    g_current = msg_list_create(MSG_POOL_SIZE, nullptr);
    g_next_frame = msg_list_create(MSG_POOL_SIZE, nullptr);
    g_timed = msg_list_create(MSG_POOL_SIZE, msg_time_later);
    for (auto& message : g_messages) msg_list_append(g_free, msg_node_alloc(&message));
}

void msg_post(uint8_t destination, uint32_t code, float time, const void* payload, int size) {
    if (g_free == nullptr) msg_queue_init();
    msg_node* node = g_free->head;
    if (node == nullptr) return;  // every message in use: this one is lost
    msg_list_unlink(g_free, node);
    message_record* m = node->message;
    m->destination = destination;
    m->code = code;
    m->time = time;
    // The payload area holds 100 bytes; a sender passing more has its excess cut off.
    int n = std::clamp(size, 0, MSG_PAYLOAD_SIZE);
    if (payload == nullptr) n = 0;
    if (n > 0) std::memcpy(m->payload, payload, static_cast<size_t>(n));
    // What the sender did not fill reads as zero, never as an earlier message's bytes.
    std::memset(m->payload + n, 0, static_cast<size_t>(MSG_PAYLOAD_SIZE - n));
    // Routing by time: 3.0 goes to the timed list; 0.0, MSG_NOW (-1) and -1.5 go to the current
    // list; MSG_NEXT_FRAME (-2) and -1.6 go to the next-frame list.
    if (time > 0.0f)
        msg_list_insert(g_timed, node);
    else if (time >= -1.5f)
        msg_list_append(g_current, node);
    else
        msg_list_append(g_next_frame, node);
}

void msg_dispatch(float sim_time) {
    if (g_free == nullptr) msg_queue_init();
    for (msg_node* node = g_timed->head; node != nullptr;) {
        // msg_list_move clears node->next, so the successor is saved first.
        msg_node* next = node->next;
        // Only strictly earlier times become due: with sim_time 5.0 a message timed 5.0 waits, and
        // at 5.1 it moves.
        if (node->message->time - sim_time < 0.0f) msg_list_move(g_current, g_timed, node);
        node = next;
    }
    while (msg_node* node = g_current->head) {
        const message_record* m = node->message;
        // A destination at or past TE_MODULE_COUNT gets no handler call, but its node still goes
        // back to the free list. The handler runs while the node is still linked, so a post from
        // inside it cannot reuse this node.
        if (m->destination < TE_MODULE_COUNT) te_module_table[m->destination].handle_message(m->code, m->payload);
        // Handlers may have appended to the current list; they are reached in this walk.
        msg_list_unlink(g_current, node);
        msg_list_insert(g_free, node);  // the free list has no order: back to its head
    }
    while (msg_node* node = g_next_frame->head) msg_list_move(g_current, g_next_frame, node);
}

// Both return 0 before msg_queue_init has run.
int msg_count_free() { return g_free != nullptr ? g_free->count : 0; }
int msg_count_current() { return g_current != nullptr ? g_current->count : 0; }
