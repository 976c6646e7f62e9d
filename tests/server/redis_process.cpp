/*
 * Runs a private redis-server as a child process and hands out its address. The constructor
 * settles the folder and the port once, and Start reuses both, so a Stop followed by Start brings
 * the server back under the same Url. Start returns only after Pongs has had an answer over a real
 * connection, so callers can connect at once. Tests that use the Shared instance keep apart by
 * taking their keys from FreshPrefix.
 */
#include "tests/server/redis_process.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// True once something answers PONG on the port.
bool Pongs(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool pong = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Redis accepts a plain text line as a command. The terminating null is not sent, and the
    // answer buffer keeps its last byte zero so that it reads as a string.
    const char ping[] = "PING\r\n";
    char answer[16] = {};
    pong = write(fd, ping, sizeof ping - 1) == sizeof ping - 1 &&
           read(fd, answer, sizeof answer - 1) > 0 && std::string(answer).rfind("+PONG", 0) == 0;
  }
  close(fd);
  return pong;
}

}  // namespace

RedisProcess::RedisProcess() {
  char folder[] = "/tmp/tallino-redis-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder for Redis");
  folder_ = folder;
  port_ = FreeTcpPort();
  Start();
}

void RedisProcess::Start() {
  std::vector<std::string> args = {"/usr/bin/redis-server",
                                   "--port",
                                   std::to_string(port_),
                                   "--bind",
                                   "127.0.0.1",
                                   "--dir",
                                   folder_,
                                   "--save",
                                   "",
                                   "--appendonly",
                                   "no",
                                   "--daemonize",
                                   "no"};
  // mkdtemp makes the folder for its owner alone, so it must change hands before Redis runs as
  // another user. The "--" ends setpriv's own options; what follows is the command.
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
      throw std::runtime_error("cannot hand the Redis folder to nobody");
    args.insert(args.begin(),
                {"--reuid=" + std::to_string(nobody->pw_uid),
                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
    process_ = std::make_unique<ChildProcess>("/usr/bin/setpriv", args);
  } else {
    const std::string program = args.front();
    args.erase(args.begin());
    process_ = std::make_unique<ChildProcess>(program, args);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Pongs(port_)) {
    // A child that has already exited will not answer, so its output is reported at once instead
    // of after 60 seconds.
    if (!process_->Running() || std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("redis-server did not start: " + process_->Out() + process_->Err());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void RedisProcess::Stop() {
  process_->Stop();
}

RedisProcess::~RedisProcess() {
  process_->Stop();
  // Takes the error instead of an exception, which must not leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

RedisProcess& RedisProcess::Shared() {
  static RedisProcess redis;
  return redis;
}

std::string RedisProcess::Url() const {
  return "redis://127.0.0.1:" + std::to_string(port_);
}

std::string RedisProcess::FreshPrefix() {
  static std::atomic<int> next{0};
  // The process id separates test programs running together, the counter the calls within one:
  // t1234-1: and then t1234-2:.
  return "t" + std::to_string(getpid()) + "-" + std::to_string(++next) + ":";
}
