// What an operator runs on: settings from flags, the environment and a file; log lines; the HTTP
// port's own address; the service manager's notifications.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"

namespace fs = std::filesystem;

namespace {

net::PropertySet Level1() {
  net::PropertySet set;
  set.ints = {{"Level", 1}};
  return set;
}

// Gives each test a scratch folder named after the test, so two different tests running at once do
// not share files.
class Operations : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("operations_" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run left behind, since TearDown does not run after a crash.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before a server is given the path.
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  }

  fs::path folder;
};

TEST_F(Operations, SettingsComeFromTheCommandLineAFileAndTheEnvironment) {
  const std::string a = Write("a.json", R"({"Level0": [[1]]})");
  const std::string b = Write("b.json", R"({"Level0": [[2]]})");
  const std::string settings = Write("server.toml", "game-document = \"" + b + "\"\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string served;
  };
  // The two documents differ, so the body served tells which source won. In the fourth case the
  // file names b and the flag names a, and a must come back.
  const std::vector<Case> cases{
      {"the environment", {}, {{"TALLINO_GAME_DOCUMENT", a}}, a},
      {"a settings file", {"--settings", settings}, {}, b},
      {"a settings file named by the environment", {}, {{"TALLINO_SETTINGS", settings}}, b},
      {"the command line over the file", {"--settings", settings, "--game-document", a}, {}, a},
      {"the older name of the flag", {"--config", a}, {}, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server(c.args, c.env);
    std::ifstream in(c.served);
    const std::string expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(server.Get("/config"), expected);
  }
}

// Each case must end the process with code 2 and leave something on its error stream; the wording
// is not checked.
TEST_F(Operations, AWrongSettingIsAUsageError) {
  const std::string misspelt = Write("misspelt.toml", "max-peer = 10\n");
  const std::string outOfRange = Write("range.toml", "max-peers = 0\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
  };
  const std::vector<Case> cases{
      {"a misspelt name in the file", {"--settings", misspelt}, {}},
      {"a value out of range in the file", {"--settings", outOfRange}, {}},
      {"no such settings file", {"--settings", (folder / "none.toml").string()}, {}},
      {"no such file named by the environment", {}, {{"TALLINO_SETTINGS", "/nonexistent.toml"}}},
      {"a port that is not a number", {}, {{"TALLINO_PORT", "many"}}},
      {"a log format of no kind", {"--log-format", "xml"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildProcess::Options options;
    options.env = c.env;
    ChildProcess server(TALLINO_SERVER, c.args, options);
    const std::optional<int> code = server.WaitFor(30);
    // No code means that the server is still up. It is killed so that it does not linger, and the
    // comparison with 2 then fails.
    if (!code) server.Kill();
    EXPECT_EQ(code, std::optional<int>(2));
    EXPECT_FALSE(server.Err().empty());
  }
}

TEST_F(Operations, JsonLogLinesTellEachSessionCreatedJoinedAndEnded) {
  ServerProcess server({"--log-format", "json"});
  {
    // Declared before the guest so that it is destroyed after it: locals go in reverse order,
    // which puts "session left" ahead of "session ended" in the log.
    RawClient host(server.Port());
    ASSERT_TRUE(host.Join(Level1(), 2));
    RawClient guest(server.Port());
    ASSERT_TRUE(guest.Join(Level1(), 2));
  }
  std::vector<nlohmann::json> events;
  std::string buffers;
  std::string log;
  // The log comes from another process, so it is read again every 10 ms, for about 30 seconds at
  // most. On a timeout the checks below fail and print what was logged.
  for (int i = 0; i < 3000 && log.find("session ended") == std::string::npos; ++i) {
    usleep(10000);
    log = server.Log();
  }
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that does not parse gives a discarded value, which is no object,
    // so the failure can show the line itself.
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << "not a JSON line: " << line;
    EXPECT_TRUE(parsed.contains("time") && parsed.contains("level")) << line;
    if (parsed.value("msg", "").rfind("session ", 0) == 0) events.push_back(parsed);
    if (parsed.value("msg", "").rfind("UDP socket buffers: ", 0) == 0) buffers = parsed["msg"];
  }
  // The sizes the kernel granted, read back from the socket: never none.
  EXPECT_NE(buffers, "") << log;
  // The space before the zero matters: "200 KiB" contains "0 KiB" but not " 0 KiB".
  EXPECT_EQ(buffers.find(" 0 KiB"), std::string::npos) << buffers;
  // One created, two joined, one left and one ended: the host's own departure is logged as the
  // end, not as another "left". Asserted, because the lines below index up to 4.
  ASSERT_EQ(events.size(), 5u) << log;
  EXPECT_EQ(events[0]["msg"], "session created");
  EXPECT_EQ(events[0]["lobby"], "");
  // The log writes its numbers as JSON strings, so they are compared with text; a bare 2 would not
  // equal "2".
  EXPECT_EQ(events[0]["capacity"], "2");
  EXPECT_EQ(events[1]["msg"], "session joined");
  EXPECT_EQ(events[1]["players"], "1/2");
  EXPECT_EQ(events[2]["msg"], "session joined");
  EXPECT_EQ(events[2]["players"], "2/2");
  // The guest goes first, then the host, and the session ends with it.
  EXPECT_EQ(events[3]["msg"], "session left");
  EXPECT_EQ(events[3]["player"], "2");
  EXPECT_EQ(events[4]["msg"], "session ended");
  EXPECT_EQ(events[4]["reason"], "HOST_LEFT");
  for (const auto& event : events) EXPECT_EQ(event["session"], events[0]["session"]);
}

TEST_F(Operations, TheHttpPortHasAnAddressOfItsOwn) {
  ServerProcess server({"--bind", "127.0.0.1", "--http-bind", "127.0.0.2"});
  int status = 0;
  EXPECT_EQ(server.Get("/healthz", &status, "127.0.0.2"), "ok\n");
  EXPECT_EQ(status, 200);
  server.Get("/healthz", &status, "127.0.0.1");
  EXPECT_EQ(status, -1) << "the HTTP port also listens on the game port's address";
  RawClient player(server.Port());
  EXPECT_TRUE(player.Greet());
}

// A stand-in for the service manager: a datagram socket that the server is told of.
class NotifySocket {
 public:
  explicit NotifySocket(const fs::path& path) : path_(path.string()) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    // A constructor cannot use ASSERT, which returns from its function, so a failed bind is only
    // recorded here.
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~NotifySocket() { close(fd_); }
  const std::string& Path() const { return path_; }
  // The next datagram, empty when none came within the wait.
  std::string Next() {
    pollfd wait{fd_, POLLIN, 0};
    // A timeout (0) and an error (-1) both give the empty string. Datagrams keep their boundaries,
    // so one recv takes one notification and READY=1 cannot run together with STOPPING=1.
    if (poll(&wait, 1, 30000) != 1) return {};
    char text[512];
    const ssize_t got = recv(fd_, text, sizeof text, 0);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST_F(Operations, TheServiceManagerHearsReadyThenStopping) {
  // Bound before the server starts, so the first notification has somewhere to arrive, and
  // destroyed after it.
  NotifySocket manager(folder / "notify");
  ServerProcess server({}, {{"NOTIFY_SOCKET", manager.Path()}});
  EXPECT_EQ(manager.Next(), "READY=1");
  server.Signal(SIGTERM);
  EXPECT_EQ(manager.Next(), "STOPPING=1");
  EXPECT_EQ(server.WaitFor(60), std::optional<int>(0)) << server.Log();
}

}  // namespace
