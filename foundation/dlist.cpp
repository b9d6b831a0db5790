/*
 * Links and unlinks objects by rewriting pointers alone, allocating and freeing nothing, and keeps
 * the list's own next and prev as head and tail, both null when the list is empty.
 */
#include "foundation/dlist.h"

namespace {
struct PLACEHOLDER : DLINK {};
PLACEHOLDER placeholder;
}  // namespace

DLINK* DLIST::push_front(DLINK* link)
{
  DLINK* old = next_;
  link->prev_ = nullptr;
  link->next_ = old;
  if (old)
    old->prev_ = link;
  else
    prev_ = link;
  next_ = link;
  return old;
}

void DLIST::push_back(DLINK* link)
{
  DLINK* old = prev_;
  link->prev_ = old;
  link->next_ = nullptr;
  if (old)
    old->next_ = link;
  else
    next_ = link;
  prev_ = link;
}

void DLIST::unlink(DLINK* link)
{
  if (next_ == link) next_ = link->next_;
  if (prev_ == link) prev_ = link->prev_;
  if (link->prev_) link->prev_->next_ = link->next_;
  if (link->next_) link->next_->prev_ = link->prev_;
}

void DLIST::unlink_current(DLINK*& cursor)
{
  if (!cursor) return;
  unlink(cursor);
  // unlink left the removed link's pointers intact, so its old neighbours can still be copied
  // here.
  placeholder.next_ = cursor->next_;
  placeholder.prev_ = cursor->prev_;
  cursor = &placeholder;
}
