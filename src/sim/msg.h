// The message queue: timed messages between the simulation modules, from a fixed pool.
#pragma once

#include <cstdint>

constexpr int MSG_POOL_SIZE = 200;
constexpr int MSG_LIST_COUNT = 4;
constexpr int MSG_PAYLOAD_SIZE = 100;
constexpr float MSG_NOW = -1.0f;
constexpr float MSG_NEXT_FRAME = -2.0f;

struct message_record {
    uint8_t destination;
    uint32_t code;
    float time;
    uint8_t payload[MSG_PAYLOAD_SIZE];
};

struct msg_node {
    msg_node* next;
    msg_node* previous;
    message_record* message;
};

using msg_order_fn = bool (*)(const msg_node* a, const msg_node* b);

struct msg_list {
    msg_node* head;
    msg_node* tail;
    msg_order_fn order;
    int capacity;
    int count;
};

// Results of msg_list_insert and msg_list_append.
enum msg_list_result { MSG_OK = 0, MSG_BAD_NODE = 1, MSG_BAD_LIST = 2, MSG_LIST_FULL = 3, MSG_LIST_CORRUPT = 4 };

void msg_queue_init();
void msg_post(uint8_t destination, uint32_t code, float time, const void* payload, int size);
void msg_dispatch(float sim_time);

bool msg_time_later(const msg_node* a, const msg_node* b);
msg_list* msg_list_create(int capacity, msg_order_fn order);
msg_node* msg_node_alloc(message_record* message);
int msg_list_insert(msg_list* list, msg_node* node);
int msg_list_append(msg_list* list, msg_node* node);
void msg_list_unlink(msg_list* list, msg_node* node);
void msg_list_move(msg_list* to, msg_list* from, msg_node* node);
void msg_node_free(msg_node* node);
void msg_list_destroy(msg_list* list);

// How many messages wait in the free and in the current list: for tests.
int msg_count_free();
int msg_count_current();
