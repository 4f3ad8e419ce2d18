// Singly linked list of pointers. The surface code keeps, per destination,
// the mappings that blit onto it so that freeing it can detach them.
#ifndef NUV_SRC_LIST_H_
#define NUV_SRC_LIST_H_

namespace nuv {

struct ListNode {
    void* entry;
    ListNode* next;
};

// -1 (out of memory set) when the node cannot be allocated.
int list_add(ListNode** head, void* entry);
// Removes the first node holding entry; nothing when it is absent.
void list_remove(ListNode** head, void* entry);
// Removes the last node and returns its entry (null for an empty list).
void* list_pop_last(ListNode** head);
void list_clear(ListNode** head);

}  // namespace nuv

#endif
