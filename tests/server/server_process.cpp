#include "tests/server/server_process.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include <httplib.h>

ServerProcess::ServerProcess(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> args = {"--port", "0"};
  // Any free HTTP port unless the test names one (a server restarted where clients expect it).
  if (std::find(extraArgs.begin(), extraArgs.end(), "--http-port") == extraArgs.end())
    args.insert(args.end(), {"--http-port", "0"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  ChildProcess::Options options;
  options.errorToOutput = true;
  process_ = std::make_unique<ChildProcess>(TALLINO_SERVER, args, options);
  // The first line names the ports it took.
  const std::regex listening(R"(listening on [0-9.]+:(\d+) \(HTTP (\d+)\))");
  std::smatch match;
  std::string log;
  const bool listens = process_->WaitForOutput(
      [&](const std::string& output) {
        log = output;
        return std::regex_search(log, match, listening);
      },
      30);
  if (!listens) {
    Stop();
    throw std::runtime_error("tallino-server did not start: " + Log());
  }
  port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
  httpPort_ = static_cast<std::uint16_t>(std::stoi(match[2]));
}

ServerProcess::~ServerProcess() {
  Stop();
}

std::string ServerProcess::Log() const {
  return process_->Out();
}

int ServerProcess::Stop() {
  return process_->Stop();
}

std::string ServerProcess::Get(const std::string& path, int* status) const {
  httplib::Client client("127.0.0.1", httpPort_);
  auto result = client.Get(path);
  if (status) *status = result ? result->status : -1;
  return result ? result->body : std::string();
}
