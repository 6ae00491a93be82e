// The progress of a long piece of work, told item by item (a file a recipe brings in, a
// lump an extract takes out), so that a front end can show it as it goes.
#pragma once

#include <cstddef>
#include <string_view>

namespace cairnmill {

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // Told before each item: `done` items of `count` are behind; `item` is the item's name
  // as a message shows it.
  virtual void Reached(size_t /*done*/, size_t /*count*/, std::string_view /*item*/) {}
};

}  // namespace cairnmill
