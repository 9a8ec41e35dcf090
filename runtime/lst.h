// Circular doubly linked list with a counting head. The list never owns or
// allocates its members; a node is the first member of the record it links.
#pragma once

#include <cstdint>

struct lst_node {
    lst_node* next;
    lst_node* prev;
};

// The head begins with the same two links and is the sentinel of the circle.
struct lst_head : lst_node {
    std::int16_t count;
};

void lst_init(lst_head* head);
std::int16_t lst_empty(const lst_head* head);
std::int32_t lst_count(const lst_head* head);
void lst_append(lst_head* head, lst_node* node);
void lst_insert(lst_head* head, lst_node* position, lst_node* node);
void lst_remove(lst_head* head, lst_node* node);
lst_node* lst_first(lst_head* head);
lst_node* lst_last(lst_head* head);
lst_node* lst_next(lst_head* head, lst_node* node);
lst_node* lst_prev(lst_head* head, lst_node* node);
