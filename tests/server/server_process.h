#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// A real tallino-server on 127.0.0.1 with free ports, its log in a file of its own. Stopped with
// SIGTERM when the object goes.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& extraArgs = {},
                         const std::map<std::string, std::string>& env = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  std::uint16_t HttpPort() const { return httpPort_; }
  // Everything the server has logged so far.
  std::string Log() const;
  // Sends SIGTERM and waits: the exit code, or 128 + signal.
  int Stop();
  // SIGKILL: gone without a word to anybody.
  void Kill();
  // Sends `signal` and goes on.
  void Signal(int signal);
  // The exit code if the server ends within `limitSeconds`.
  std::optional<int> WaitFor(double limitSeconds);
  // A GET on the HTTP port: the body, empty on failure; `status` gets the code (-1: no answer).
  std::string Get(const std::string& path, int* status = nullptr,
                  const std::string& host = "127.0.0.1") const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
  std::uint16_t httpPort_ = 0;
};

// The value of one sample in a /metrics text, named as it appears with its labels
// ("tallino_sessions{state=\"open\"}"); nothing when the text has no such sample.
std::optional<double> MetricValue(const std::string& metrics, const std::string& sample);
