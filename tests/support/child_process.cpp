/*
 * Starts a child by posix_spawn or fork with its output sent to temporary files, then follows it
 * by polling. `pid_` carries the state: positive while there is a child to reap, -1 once Wait has
 * collected it, after which the stored exit code answers. Stop, Kill, WaitFor and the destructor
 * all end in Wait, so a child is reaped once, while Running only looks.
 */
#include "tests/support/child_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// mkstemp writes the chosen name over the X's, so the name must be a writable array. It also
// creates and opens the file; the caller closes the descriptor.
int TempFile(std::string& path) {
  char name[] = "/tmp/tallino-child-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("no temporary file for a child's output");
  path = name;
  return fd;
}

// Opens the file anew on each call, so it returns what has been written so far, from the
// beginning. A file that can't be opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child killed by SIGKILL (9) gives 137, the way shells report it.
int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// This process's environment with `overrides` set over it, as "NAME=value" strings.
std::vector<std::string> Environment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // Overridden names are left out here and appended below, so no name stands twice: with PATH
    // overridden, the inherited "PATH=..." is dropped.
    if (overrides.count(text.substr(0, text.find('='))) == 0) all.push_back(text);
  }
  for (const auto& [name, value] : overrides) all.push_back(name + "=" + value);
  return all;
}

// The result points into `texts`, which must stay alive and unchanged while it is used. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

void ChildProcess::OpenFiles(bool errorToOutput, int& out, int& err) {
  out = TempFile(outPath_);
  // With one stream both descriptors are the same and `errPath_` stays empty, which Err and the
  // destructor test for.
  err = errorToOutput ? out : TempFile(errPath_);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options) {
  int out = -1;
  int err = -1;
  OpenFiles(options.errorToOutput, out, err);
  // By convention the program's own name is the first argument.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(all);
  std::vector<std::string> env = Environment(options.env);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  if (!options.workingDir.empty()) {
    // The change of folder happens in the child; this process keeps its own.
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
  }
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  // A shared descriptor was closed just above and must not be closed twice.
  if (err != out) close(err);
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::ChildProcess(const std::function<int()>& body) {
  int out = -1;
  int err = -1;
  OpenFiles(false, out, err);
  std::fflush(nullptr);  // nothing buffered here is written twice
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int code = body();
    // _exit flushes no stdio buffers, hence the flush. It also skips the exit handlers and static
    // destructors copied from the parent, which must not run in the child.
    std::fflush(nullptr);
    _exit(code);
  }
  close(out);
  close(err);
}

// The child is ended and reaped before its files go. After an earlier Wait, Kill sends nothing.
ChildProcess::~ChildProcess() {
  Kill();
  std::remove(outPath_.c_str());
  if (!errPath_.empty()) std::remove(errPath_.c_str());
}

bool ChildProcess::Running() const {
  if (pid_ <= 0) return false;
  // WNOWAIT: look without reaping, so Wait still gets the exit code.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // With WNOHANG, waitid succeeds but leaves `si_pid` at 0 when the child has not ended yet.
  return info.si_pid == 0;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return exitCode_;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Forgetting the pid keeps a later Stop from signalling an unrelated process that was given the
  // same number.
  pid_ = -1;
  exitCode_ = ExitCode(status);
  return exitCode_;
}

std::optional<int> ChildProcess::WaitFor(double limitSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  // The child is looked at before the clock, so one that has already ended is reaped even with a
  // limit of 0.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Wait();
}

int ChildProcess::Stop(int signal) {
  if (pid_ <= 0) return -1;
  // A child that ended but was not yet waited for ignores the signal, and Wait returns its own
  // exit code.
  kill(pid_, signal);
  return Wait();
}

int ChildProcess::Stop() {
  return Stop(SIGTERM);
}

void ChildProcess::Kill() {
  Stop(SIGKILL);
}

std::string ChildProcess::Out() const {
  return ReadAll(outPath_);
}

std::string ChildProcess::Err() const {
  return errPath_.empty() ? std::string() : ReadAll(errPath_);
}

bool ChildProcess::WaitForOutput(const std::function<bool(const std::string&)>& done,
                                 double limitSeconds, bool fromErr) const {
  const auto read = [&] { return fromErr ? Err() : Out(); };
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done(read())) return true;
    // The child may have written its last text between the read above and its end, so the output
    // is read once more before giving up.
    if (!Running()) return done(read());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool ChildProcess::WaitForText(const std::string& text, double limitSeconds, bool fromErr) const {
  return WaitForOutput(
      [&](const std::string& output) { return output.find(text) != std::string::npos; },
      limitSeconds, fromErr);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir) {
  ChildProcess::Options options;
  options.workingDir = workingDir;
  ChildProcess child(program, args, options);
  ProgramResult result;
  // Waiting first makes the two reads below complete.
  result.exitCode = child.Wait();
  result.out = child.Out();
  result.err = child.Err();
  return result;
}

std::uint16_t FreeTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, which lets the system pick a free one; getsockname then tells which,
  // in network byte order. Closing the socket releases it for the program that will use it.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}
