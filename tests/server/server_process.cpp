/*
 * Runs one tallino-server as a child process for a test and picks single figures out of its
 * /metrics text. The constructor returns only once the log has named both ports, so clients and
 * Get() can use them at once; failing that, it stops the child and throws with the log. Everything
 * else acts on that child, which the destructor stops.
 */
#include "tests/server/server_process.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include <httplib.h>
#include <signal.h>

ServerProcess::ServerProcess(const std::vector<std::string>& extraArgs,
                             const std::map<std::string, std::string>& env) {
  std::vector<std::string> args = {"--port", "0"};
  // Any free HTTP port unless the test names one (a server restarted where clients expect it).
  if (std::find(extraArgs.begin(), extraArgs.end(), "--http-port") == extraArgs.end())
    args.insert(args.end(), {"--http-port", "0"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  ChildProcess::Options options;
  options.errorToOutput = true;
  options.env = env;
  process_ = std::make_unique<ChildProcess>(TALLINO_SERVER, args, options);
  // The first line names the ports it took.
  const std::regex listening(R"(listening on [0-9.]+:(\d+) \(HTTP (\d+)\))");
  std::smatch match;
  std::string log;
  const bool listens = process_->WaitForOutput(
      [&](const std::string& output) {
        // `match` keeps iterators into the searched string, so the search runs on a copy that
        // outlives the callback.
        log = output;
        return std::regex_search(log, match, listening);
      },
      30);
  if (!listens) {
    // No destructor runs for an object whose constructor throws, so the child is stopped here.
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

void ServerProcess::Kill() {
  process_->Kill();
}

void ServerProcess::Signal(int signal) {
  kill(process_->Pid(), signal);
}

std::optional<int> ServerProcess::WaitFor(double limitSeconds) {
  return process_->WaitFor(limitSeconds);
}

std::string ServerProcess::Get(const std::string& path, int* status,
                               const std::string& host) const {
  httplib::Client client(host, httpPort_);
  auto result = client.Get(path);
  if (status) *status = result ? result->status : -1;
  return result ? result->body : std::string();
}

std::optional<double> MetricValue(const std::string& metrics, const std::string& sample) {
  // The space closes the name, so a sample whose name merely begins with `sample` does not match.
  const std::string start = sample + " ";
  for (std::size_t at = 0; at < metrics.size();) {
    // A last line without a newline ends with the text: npos is cut down to size().
    const std::size_t end = std::min(metrics.find('\n', at), metrics.size());
    if (metrics.compare(at, start.size(), start) == 0)
      return std::stod(metrics.substr(at + start.size(), end - at - start.size()));
    at = end + 1;
  }
  return std::nullopt;
}
