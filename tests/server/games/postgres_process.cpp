/*
 * Runs a private PostgreSQL server for tests. The constructor makes a temporary folder, has initdb
 * fill it, starts the server on a port the kernel picked, and returns only once a connection
 * succeeds. Databases are then created over ordinary connections, and each caller gets a URL to
 * its own. The destructor stops the server first and deletes the folder after.
 */
#include "tests/server/games/postgres_process.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <pqxx/pqxx>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* BIN = "/usr/lib/postgresql/15/bin/";

// Binding to port 0, left so by the zeroed address, makes the kernel choose an unused port;
// getsockname reads it back. The socket is closed so that the server can bind the port itself.
std::uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// Starts the command, as "nobody" when this process is root; its output to `log`.
pid_t Spawn(std::vector<std::string> args, const std::string& log) {
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to run PostgreSQL as");
    // setpriv replaces itself with the command after switching user, so the pid returned is still
    // the command's own, which the destructor's signal and wait rely on.
    args.insert(args.begin(),
                {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
  }
  // These pointers point into the strings of `args`, which must stay unchanged until the spawn;
  // the null ends the list.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Appending keeps initdb's output when the server later opens the same log.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  if (rc != 0) throw std::runtime_error("cannot start " + args.front());
  return pid;
}

}  // namespace

PostgresProcess::PostgresProcess() {
  char folder[] = "/tmp/tallino-pg-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder for PostgreSQL");
  folder_ = folder;
  // mkdtemp makes a folder only its owner can enter, so under root it must change hands before
  // initdb runs as nobody.
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
      throw std::runtime_error("cannot hand the PostgreSQL folder to nobody");
  }
  const std::string log = folder_ + "/postgres.log";
  int status = 0;
  waitpid(Spawn({std::string(BIN) + "initdb", "-D", folder_ + "/data", "-U", "tallino",
                 "--auth=trust", "-E", "UTF8", "--no-sync"},
                log),
          &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("initdb failed; see " + log);
  port_ = FreePort();
  pid_ = Spawn({std::string(BIN) + "postgres", "-D", folder_ + "/data", "-k", folder_, "-p",
                std::to_string(port_), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                "full_page_writes=off", "-c", "max_connections=200"},
               log);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The connection throws until the server accepts clients, so each failure means another try 50
  // ms later, until the 60 s are over. The probe uses "postgres", a database initdb creates.
  for (;;) {
    try {
      pqxx::connection probe(Url("postgres"));
      return;
    } catch (const std::exception&) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("PostgreSQL did not start; see " + log);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

PostgresProcess::~PostgresProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGINT);  // fast shutdown
    int status = 0;
    // Waits for the server to exit, so that it no longer writes to the folder being removed.
    waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

PostgresProcess& PostgresProcess::Shared() {
  static PostgresProcess server;
  return server;
}

std::string PostgresProcess::Url(const std::string& database) const {
  return "postgresql://tallino@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresProcess::CreateDatabase() {
  // The process id and a counter keep names apart: process 812 gets tallino_812_1, then
  // tallino_812_2.
  const std::string name =
      "tallino_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  pqxx::connection admin(Url("postgres"));
  // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
  pqxx::nontransaction work(admin);
  work.exec("CREATE DATABASE " + work.quote_name(name));
  return Url(name);
}
