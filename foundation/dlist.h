// An intrusive doubly linked list. A listed object derives from DLINK, so the
// list finds the object from its link by a cast, not by address arithmetic.
// A DLIST is itself a link (head as next, tail as prev), so stepping from the
// list gives its first or last object.
#pragma once

class DLIST;

class DLINK {
 public:
  DLINK* next() const { return next_; }
  DLINK* prev() const { return prev_; }
  // The object carrying the next (previous) link, null at the end; on a DLIST
  // the first (last) object. T derives from DLINK.
  template <class T>
  T* next_object() const
  {
    return next_ ? static_cast<T*>(next_) : nullptr;
  }
  template <class T>
  T* prev_object() const
  {
    return prev_ ? static_cast<T*>(prev_) : nullptr;
  }

 protected:
  DLINK() = default;
  ~DLINK() = default;
  DLINK(const DLINK&) : DLINK() {}  // a copied object is not in its original's list
  DLINK& operator=(const DLINK&) { return *this; }

 private:
  DLINK* next_ = nullptr;
  DLINK* prev_ = nullptr;
  friend class DLIST;
};

class DLIST : public DLINK {
 public:
  DLIST() = default;
  DLIST(const DLIST&) = delete;
  DLIST& operator=(const DLIST&) = delete;

  DLINK* head() const { return next(); }
  DLINK* tail() const { return prev(); }
  bool empty() const { return head() == nullptr; }

  // The old head.
  DLINK* push_front(DLINK* link);
  void push_back(DLINK* link);
  // Leaves the link's own pointers as they were.
  void unlink(DLINK* link);
  // Unlinks the link under an iteration cursor and leaves the cursor on a
  // program-wide placeholder holding the removed link's neighbours, so the
  // walk's next step goes on with the following element. One such removal at
  // a time.
  void unlink_current(DLINK*& cursor);
};
