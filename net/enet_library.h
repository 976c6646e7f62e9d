#pragma once

namespace net {

// Keeps ENet initialised while at least one holder lives. One thread only, like the rest of net/.
class EnetLibrary {
 public:
  EnetLibrary();
  ~EnetLibrary();
  EnetLibrary(const EnetLibrary&) = delete;
  EnetLibrary& operator=(const EnetLibrary&) = delete;
};

}  // namespace net
