// Circular doubly linked list with a counting head that is also the
// sentinel. Members are linked and unlinked, never allocated or freed.
#include "lst.h"

void lst_init(lst_head* head) {
    head->next = head;
    head->prev = head;
    head->count = 0;
}

std::int16_t lst_empty(const lst_head* head) { return head->count <= 0 ? 1 : 0; }

std::int32_t lst_count(const lst_head* head) { return head->count; }

void lst_append(lst_head* head, lst_node* node) { lst_insert(head, head, node); }

void lst_insert(lst_head* head, lst_node* position, lst_node* node) {
    node->next = position;
    node->prev = position->prev;
    position->prev->next = node;
    position->prev = node;
    ++head->count;
}

void lst_remove(lst_head* head, lst_node* node) {
    // The node keeps its own links; only its neighbours forget it.
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --head->count;
}

lst_node* lst_first(lst_head* head) { return lst_empty(head) ? nullptr : head->next; }

lst_node* lst_last(lst_head* head) { return lst_empty(head) ? nullptr : head->prev; }

lst_node* lst_next(lst_head* head, lst_node* node) {
    return node->next == head ? nullptr : node->next;
}

lst_node* lst_prev(lst_head* head, lst_node* node) {
    return node->prev == head ? nullptr : node->prev;
}
