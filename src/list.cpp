/*
 * Adds at the head and removes by entry, from the tail or all at once, so list_pop_last returns
 * the oldest entry. The nodes are owned here; the entries they point to are not freed.
 */
#include "list.h"

#include "internal.h"

namespace nuv {

int list_add(ListNode** head, void* entry) {
    auto* node = static_cast<ListNode*>(NUV_malloc(sizeof(ListNode)));
    if (!node) return out_of_memory();
    node->entry = entry;
    node->next = *head;
    *head = node;
    return 0;
}

void list_remove(ListNode** head, void* entry) {
    // link points at the pointer to change, so the head needs no special case.
    for (ListNode** link = head; *link; link = &(*link)->next) {
        if ((*link)->entry == entry) {
            ListNode* dead = *link;
            *link = dead->next;
            NUV_free(dead);
            return;
        }
    }
}

void* list_pop_last(ListNode** head) {
    if (!*head) return nullptr;
    ListNode** link = head;
    while ((*link)->next) link = &(*link)->next;
    void* entry = (*link)->entry;
    NUV_free(*link);
    *link = nullptr;
    return entry;
}

void list_clear(ListNode** head) {
    ListNode* node = *head;
    while (node) {
        ListNode* next = node->next;
        NUV_free(node);
        node = next;
    }
    *head = nullptr;
}

}  // namespace nuv
