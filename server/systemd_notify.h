#pragma once

#include <string_view>

namespace server {

// Tells the service manager that started this process how it is ("READY=1", "STOPPING=1"): one
// datagram to $NOTIFY_SOCKET (a path, or an abstract name after '@'). False, and nothing sent,
// when no manager asked for it or the socket cannot be reached.
bool NotifySystemd(std::string_view state);

}  // namespace server
