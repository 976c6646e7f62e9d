#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A program started in the background, its standard output and error in temporary files of its
// own (so it never blocks on a full pipe and both stay readable while it runs). A child still
// running when the object goes is killed.
class ChildProcess {
 public:
  struct Options {
    std::string workingDir;                  // the current one when empty
    std::map<std::string, std::string> env;  // set or replaced over this process's environment
    bool errorToOutput = false;              // one stream, in the order written
  };

  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const Options& options);
  ChildProcess(const std::string& program, const std::vector<std::string>& args)
      : ChildProcess(program, args, Options{}) {}
  // Runs `body` in a forked copy of this process; its return value is the exit code.
  explicit ChildProcess(const std::function<int()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() const;
  // Waits for the end: the exit code, or 128 + signal.
  int Wait();
  // The exit code if the child ends within `limitSeconds`; nothing while it still runs.
  std::optional<int> WaitFor(double limitSeconds);
  // Sends `signal` and waits: the exit code, or 128 + signal; -1 when it had already been waited.
  int Stop(int signal);
  // SIGTERM, then the wait.
  int Stop();
  // SIGKILL, then the wait.
  void Kill();

  std::string Out() const;
  std::string Err() const;
  // Polls until `done` holds for the output (standard error when `fromErr`); false when the
  // child ended without it or `limitSeconds` passed first.
  bool WaitForOutput(const std::function<bool(const std::string&)>& done, double limitSeconds,
                     bool fromErr = false) const;
  // The same for a text appearing in the output.
  bool WaitForText(const std::string& text, double limitSeconds, bool fromErr = false) const;

 private:
  void OpenFiles(bool errorToOutput, int& out, int& err);

  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// What a finished program left: its exit code (or 128 + signal) and both output streams.
struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments in `workingDir` (the current one when empty) and waits.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = "");

// A TCP port of 127.0.0.1 that nobody listens on now, for a program that must take a known one
// (a server restarted where its clients expect it).
std::uint16_t FreeTcpPort();
