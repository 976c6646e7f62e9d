/*
 * Runs a bot as a child process whose standard output and error go to two temporary files, which
 * can be read while it runs and after it ends. A positive pid_ means a child not yet reaped; Wait
 * reaps it, sets pid_ to -1 and keeps the exit code for later calls. Kill and the destructor go
 * through Wait too, so no zombie is left.
 */
#include "tests/match/bot_process.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// mkstemp fills in the X's in place, hence the writable array, and creates the file. The caller
// must close the returned descriptor.
int TempFile(std::string& path) {
  char name[] = "/tmp/tallino-bot-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("no temporary file");
  path = name;
  return fd;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

BotProcess::BotProcess(const std::string& program, const std::vector<std::string>& args) {
  int out = TempFile(outPath_);
  int err = TempFile(errPath_);
  // argv only points into these strings, so `all` must stay unchanged until posix_spawn returns.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own duplicates, so the parent can close these at once.
  close(out);
  close(err);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
}

BotProcess::~BotProcess() {
  if (pid_ > 0) Kill();
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

int BotProcess::Wait() {
  if (pid_ <= 0) return exitCode_;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A bot ended by SIGKILL (9) gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

void BotProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

std::string BotProcess::Out() const {
  return ReadAll(outPath_);
}

std::string BotProcess::Err() const {
  return ReadAll(errPath_);
}

bool BotProcess::Running() const {
  if (pid_ <= 0) return false;
  // WNOWAIT: look without reaping, so Wait still gets the exit code.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // With WNOHANG, waitid also succeeds when the child is still running, and then leaves si_pid at
  // 0.
  return info.si_pid == 0;
}

bool BotProcess::WaitForLog(const std::string& text, double limitSeconds) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Err().find(text) != std::string::npos) return true;
    // The bot may have logged the text between the read above and its end, so the log is read once
    // more.
    if (!Running()) return Err().find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
