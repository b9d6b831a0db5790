// A singly linked list of heap nodes; the payload is an item pointer or a
// value (a point) copied into the node. An empty list is told by a null head.
#pragma once

#include <cstdlib>
#include <type_traits>

template <class T = void*>
class SLIST {
 public:
  struct NODE {
    NODE* next;
    T value;
  };

  SLIST() = default;
  SLIST(const SLIST&) = delete;
  SLIST& operator=(const SLIST&) = delete;
  // Like the arrays, destruction releases nothing: the owner clears first.
  ~SLIST() = default;

  void push_front(NODE* node)
  {
    node->next = head;
    if (!head) tail = node;
    head = node;
  }
  // The previous tail, null when the list was empty.
  NODE* push_back(NODE* node)
  {
    node->next = nullptr;
    if (!head) {
      head = tail = node;
      return nullptr;
    }
    NODE* old = tail;
    tail->next = node;
    tail = node;
    return old;
  }
  void push_front(const T& value) { push_front(new NODE{nullptr, value}); }
  void push_back(const T& value) { push_back(new NODE{nullptr, value}); }

  // The head node, unlinked; the caller releases it.
  NODE* pop_front()
  {
    NODE* node = head;
    if (node) head = node->next;
    return node;
  }
  // 1 and the first payload (its node released); 0 and out untouched when empty.
  int pop(T& out)
  {
    NODE* node = pop_front();
    if (!node) return 0;
    out = node->value;
    delete node;
    return 1;
  }
  // Releases every node, keeping the items.
  void clear()
  {
    T value;
    while (pop(value)) {
    }
  }
  // Releases every item (plain heap release, std::free) and its node.
  void delete_all()
  {
    static_assert(std::is_pointer_v<T>, "only item pointers are released");
    T value;
    while (pop(value)) std::free(value);
  }
  // 1 and the payload under the cursor, which moves on; 0 when it is null.
  static int next(const NODE*& cursor, T& out)
  {
    if (!cursor) return 0;
    out = cursor->value;
    cursor = cursor->next;
    return 1;
  }

  bool empty() const { return head == nullptr; }

  NODE* head = nullptr;
  NODE* tail = nullptr;  // not to be read while head is null
};
