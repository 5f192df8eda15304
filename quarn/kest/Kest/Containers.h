// List: a doubly linked list kept in one growable node array. Every element has a
// small integer id (ListId) that stays valid until that element is erased, however
// the list grows; ids of erased elements are reused, the latest first. A List::Walk
// visits the elements while the list changes under it.
#ifndef KEST_CONTAINERS_H
#define KEST_CONTAINERS_H

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kest/Base.h"

template <class T>
class List;

// The id of a List element: its node index; 0 is the end (no element).
class ListId {
 public:
  explicit ListId(int index = 0) : index_(index) {}
  template <class Iterator, class = decltype(std::declval<Iterator>().id())>
  ListId(const Iterator& it) : index_(it.id()) {}
  operator int() const { return index_; }
  bool operator==(ListId other) const { return index_ == other.index_; }
  bool operator!=(ListId other) const { return index_ != other.index_; }

 private:
  int index_;
};

template <class T>
class List {
  struct Node {
    alignas(T) unsigned char value[sizeof(T)];  // constructed only while in use
    int prev, next;
    T* Value() { return reinterpret_cast<T*>(value); }
  };

  // Holds the list and a node index, not a node address, so it survives growth.
  template <class ListType, class Value>
  class Iter {
   public:
    Iter(ListType* list, int index) : list_(list), index_(index) {}
    Iter& operator++() {
      index_ = list_->nodes_[index_].next;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    Value& operator*() const { return (*list_)[ListId(index_)]; }
    Value* operator->() const { return &**this; }
    bool operator==(const Iter& other) const {
      return list_ == other.list_ && index_ == other.index_;
    }
    bool operator!=(const Iter& other) const { return !(*this == other); }
    int id() const { return index_; }

   private:
    ListType* list_;
    int index_;
  };

 public:
  typedef Iter<List, T> iterator;
  typedef Iter<const List, const T> const_iterator;

  class Walk;

  List() { init(0); }
  ~List() { destroy(); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  void clear() {
    for (WalkPlace& place : walks_) place.next = 0;
    destroy();
    init(0);
  }
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }

  iterator begin() { return iterator(this, nodes_[0].next); }
  iterator end() { return iterator(this, 0); }
  const_iterator begin() const { return const_iterator(this, nodes_[0].next); }
  const_iterator end() const { return const_iterator(this, 0); }
  iterator last_iterator() { return iterator(this, nodes_[0].prev); }
  const_iterator last_iterator() const { return const_iterator(this, nodes_[0].prev); }

  T& operator[](ListId id) { return *nodes_[id].Value(); }
  const T& operator[](ListId id) const { return *nodes_[id].Value(); }

  // Inserts before the given element (end() appends); returns the new element.
  iterator insert(ListId before, const T& value) {
    if (free_head_ != 0) return place(before, value);
    T copy(value);  // the value may be an element of this list, which growing moves
    grow(count_ <= 0 ? 10 : 2 * count_);
    return place(before, copy);
  }
  iterator push_back(const T& value) { return insert(ListId(end()), value); }

  // Returns the element that followed the erased one.
  iterator erase(ListId id) {
    for (WalkPlace& place : walks_) PassOver(&place, id);
    nodes_[id].Value()->~T();
    int next = nodes_[id].next, prev = nodes_[id].prev;
    nodes_[next].prev = prev;
    nodes_[prev].next = next;
    nodes_[id].next = free_head_;
    free_head_ = id;
    count_--;
    return iterator(this, next);
  }

 private:
  // Where a walk stands: the next element it visits and the last one it will visit.
  struct WalkPlace {
    int next, last;
  };

  // The element is about to be erased: the walk goes on from its neighbours.
  void PassOver(WalkPlace* place, int id) const {
    if (place->next == 0) return;
    if (place->next == id) place->next = id == place->last ? 0 : nodes_[id].next;
    if (place->last == id) place->last = nodes_[id].prev;
  }

  void init(int capacity) {
    nodes_ = Allocate(capacity);
    for (int i = 1; i <= capacity; i++) nodes_[i].next = i < capacity ? i + 1 : 0;
    free_head_ = capacity >= 1 ? 1 : 0;
    nodes_[0].prev = nodes_[0].next = 0;
    count_ = 0;
  }

  // Takes the first free node for the value, before the given element.
  iterator place(ListId before, const T& value) {
    int n = free_head_;
    free_head_ = nodes_[n].next;
    int p = nodes_[before].prev;
    nodes_[n].next = before;
    nodes_[n].prev = p;
    nodes_[before].prev = n;
    nodes_[p].next = n;
    new (nodes_[n].value) T(value);
    count_++;
    return iterator(this, n);
  }

  void destroy() {
    for (int i = nodes_[0].next; i != 0; i = nodes_[i].next) nodes_[i].Value()->~T();
    free(nodes_);
  }

  // Only called when every node is in use: nodes 1..count_ hold elements. Values are
  // moved into a new array, since not every T survives a byte copy.
  void grow(int capacity) {
    Node* nodes = Allocate(capacity);
    for (int i = 0; i <= count_; i++) {
      nodes[i].prev = nodes_[i].prev;
      nodes[i].next = nodes_[i].next;
      if (i == 0) continue;
      new (nodes[i].value) T(std::move(*nodes_[i].Value()));
      nodes_[i].Value()->~T();
    }
    for (int i = count_ + 1; i <= capacity; i++) nodes[i].next = i < capacity ? i + 1 : 0;
    free(nodes_);
    nodes_ = nodes;
    free_head_ = count_ + 1;
  }

  // Out of memory is std::bad_alloc, as for any allocation with new; a list that
  // could not grow is left as it was.
  static Node* Allocate(int capacity) {
    Node* nodes = static_cast<Node*>(malloc((capacity + 1) * sizeof(Node)));
    if (nodes == nullptr) throw std::bad_alloc();
    return nodes;
  }

  Node* nodes_;
  int free_head_;
  int count_;
  mutable std::vector<WalkPlace> walks_;  // the walks under way, the latest last
};

// Visits, in order, the elements present when it starts that are still there when
// their turn comes: elements erased meanwhile are passed over, and clear ends the walk.
// An element inserted meanwhile is visited when it lands between two elements still to
// come; so not when appended, which waits for the next walk, nor when inserted before
// the element the walk visits next. No copy is made; walks of one list may nest.
template <class T>
class List<T>::Walk {
 public:
  explicit Walk(const List& list) : list_(list), place_(list.walks_.size()) {
    list.walks_.push_back({list.nodes_[0].next, list.nodes_[0].prev});
  }
  ~Walk() { list_.walks_.pop_back(); }  // walks end in the reverse order of their start
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // The next element's id; 0 once the walk is over.
  ListId Next() {
    WalkPlace& place = list_.walks_[place_];
    int id = place.next;
    if (id != 0) place.next = id == place.last ? 0 : list_.nodes_[id].next;
    return ListId(id);
  }

 private:
  const List& list_;
  size_t place_;
};

#endif  // KEST_CONTAINERS_H
