#include "tests/server/server_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ServerProcess::ServerProcess(const std::vector<std::string>& extraArgs) {
  char path[] = "/tmp/tallino-server-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("no temporary log file");
  logPath_ = path;
  std::vector<std::string> args = {TALLINO_SERVER, "--port", "0"};
  // Any free HTTP port unless the test names one (a server restarted where clients expect it).
  if (std::find(extraArgs.begin(), extraArgs.end(), "--http-port") == extraArgs.end())
    args.insert(args.end(), {"--http-port", "0"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  const int rc = posix_spawn(&pid_, TALLINO_SERVER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  if (rc != 0) throw std::runtime_error("cannot start tallino-server");
  // The first line names the ports it took.
  const std::regex listening(R"(listening on [0-9.]+:(\d+) \(HTTP (\d+)\))");
  for (int i = 0; i < 500; ++i) {
    std::smatch match;
    const std::string log = Log();
    if (std::regex_search(log, match, listening)) {
      port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
      httpPort_ = static_cast<std::uint16_t>(std::stoi(match[2]));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Stop();
  throw std::runtime_error("tallino-server did not start: " + Log());
}

ServerProcess::~ServerProcess() {
  Stop();
  if (!logPath_.empty()) std::remove(logPath_.c_str());
}

std::string ServerProcess::Log() const {
  std::ifstream in(logPath_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::Get(const std::string& path, int* status) const {
  httplib::Client client("127.0.0.1", httpPort_);
  auto result = client.Get(path);
  if (status) *status = result ? result->status : -1;
  return result ? result->body : std::string();
}
