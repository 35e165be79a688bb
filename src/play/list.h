// A list whose element references stay valid when elements move.
#pragma once
#include <list>

namespace tv {

// Moves the element to the end of the list without copying it; nothing when it is last already.
template <typename T, typename Allocator>
void moveToEnd(std::list<T, Allocator>& list, const T& element) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&*it == &element) {
      list.splice(list.end(), list, it);
      return;
    }
  }
}

}  // namespace tv
