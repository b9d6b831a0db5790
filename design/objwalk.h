#pragma once
// A walk over every object of a list in order. The objects of a large sheet
// are rarely in the cache, and the walk would stall on each: the next one is
// asked for while this one is handled, so it is there when its turn comes.
#include "design/objlist.h"
#include "design/schobj.h"

inline void prefetch_object(const SCHOBJ* object)
{
  const char* p = reinterpret_cast<const char*>(object);
  for (int line = 0; line < 512; line += 64) __builtin_prefetch(p + line);
}

template <class F>
void walk_objects(const OBJLIST& list, F&& f)
{
  for (SCHOBJ *o = list.first(), *next; o; o = next) {
    next = OBJLIST::next(o);
    if (next) prefetch_object(next);
    f(*o);
  }
}
