#include "net/enet_library.h"

#include <enet/enet.h>

#include <stdexcept>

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
