/*
 * Counts living holders: the first starts ENet, the last stops it, and a failed start throws
 * uncounted.
 */
#include "net/enet_library.h"

#include <stdexcept>

#include <enet/enet.h>

namespace net {

namespace {
int holders = 0;
}

EnetLibrary::EnetLibrary() {
  if (holders == 0 && enet_initialize() != 0) throw std::runtime_error("ENet failed to start");
  ++holders;
}

EnetLibrary::~EnetLibrary() {
  if (--holders == 0) enet_deinitialize();
}

}  // namespace net
