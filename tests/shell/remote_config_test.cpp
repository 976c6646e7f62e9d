/*
 * Tests a configuration's way from its source into the global game lists of Common. FetchConfigs
 * starts the installed RemoteConfigService, whose levels are then converted into games0, games1
 * and games2 in turn. Some tests install a ready document or a service that fails. Others go
 * through InstallRemoteConfig, which tries the given file or address, then the cache, then the
 * bundled file. The bundled file holds other games than the given one, so the lists themselves
 * tell which source was used.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "content/config_document.h"
#include "content/layered_remote_config.h"
#include "content/remote_config_manager.h"
#include "core/rules/common.h"
#include "engine/file.h"
#include "shell/player_prefs_manager.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;

// Each inner array is one game: numbers and negative operator codes alternating, then -9 as the
// equals sign, then the result. The texts are already in the compact form ToCompactJson gives, so
// they can be compared with the lists directly.
const std::string LEVEL0 = "[[9,-3,2,-2,5,-9,13],[9,-1,2,-2,4,-9,7]]";
const std::string LEVEL1 = "[[1,-1,2,-1,3,-1,4,-9,10]]";
const std::string GOOD = R"({"Level0": )" + LEVEL0 + R"(, "Level1": )" + LEVEL1 +
                         R"(, "Level2": [], "Level0_duration": 90})";
const std::string OTHER = R"({"Level0": [[1,-1,1,-1,1,-9,3]], "Level1": [], "Level2": [],
                              "Level0_duration": 60})";

class RemoteConfigTest : public ShellTest {
 protected:
  RemoteConfigTest() {
    // Common outlives a test, so each one starts from new empty lists; games left by an earlier
    // test could otherwise pass for freshly fetched ones.
    for (GameListPtr* list : {&Common::games0, &Common::games1, &Common::games2}) {
      *list = std::make_shared<GameList>();
    }
  }
  // The service is global as well, and is cleared so that the next test doesn't begin with this
  // one's document.
  ~RemoteConfigTest() override { RemoteConfigService::SetInstance(nullptr); }

  // Runs a fetch to its end; whether its callback ran.
  bool Fetch() {
    bool called = false;
    // The callback writes to a local by reference, so the task is expected to have ended by the
    // time Fetch returns.
    engine::Task<void> task = RemoteConfigManager::instance().FetchConfigs(
        PlayerPrefsManager::PlayerId(), [&called] { called = true; });
    // The bound of 600 frames turns a fetch that hangs into a failed expectation instead of a test
    // run that never ends.
    for (int frame = 0; frame < 600 && !task.IsDone(); ++frame) Frames(1);
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.HasError()) << "the fetch never carries its error to the awaiter";
    return called;
  }
  void Serve(const std::string& text) { RemoteConfigService::SetInstance(Document(text)); }
  static std::shared_ptr<ConfigDocument> Document(const std::string& text) {
    return std::make_shared<ConfigDocument>(ConfigDocument::Parse(text, "test"));
  }
  fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path file = data.Path() / name;
    std::ofstream(file) << text;
    return file;
  }
  // Only the bundled file is written here. The cache path stays the same from call to call, so
  // what one fetch cached is there for the next one in the same test.
  void Install(std::string configArg, double timeout = 5) {
    InstallRemoteConfig({std::move(configArg), data.Path() / "cache" / "config-cache.json",
                         WriteFile("bundled.json", OTHER), timeout});
  }
  std::string Games(int level) { return ToCompactJson(*Common::GamesOfLevel(level)); }
};

TEST_F(RemoteConfigTest, AFetchRebuildsTheListsAndLogsThemAsCompactJson) {
  Serve(GOOD);
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(0), LEVEL0);
  EXPECT_EQ(Games(1), LEVEL1);
  EXPECT_TRUE(Common::games2->empty());
  EXPECT_EQ(CountLines("[Tallino]         Common.games0: " + LEVEL0), 1);
  EXPECT_EQ(CountLines("[Tallino]         Common.games2: []"), 1);
  EXPECT_TRUE(log.Contains("RemoteConfigManager configuration: {"));

  // Fetching again subscribes the handler again: each list is rebuilt twice, the same.
  log.Clear();
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(CountLines("Common.games0: " + LEVEL0), 2);
}

TEST_F(RemoteConfigTest, ALevelThatCantBeConvertedEndsTheStepThere) {
  // Fills the lists first, so that the second fetch has an older level 1 to keep when its own
  // can't be converted.
  Serve(GOOD);
  Fetch();
  Serve(R"({"Level0": [[1,-1,1,-1,1,-9,3]], "Level2": []})");  // no Level1: "{}" is no list
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(0), "[[1,-1,1,-1,1,-9,3]]");
  EXPECT_EQ(Games(1), LEVEL1) << "kept";
  EXPECT_TRUE(Common::games2->empty());
  // The log is not cleared between the fetches, so a single line means the failing fetch stopped
  // before logging this list.
  EXPECT_EQ(CountLines("Common.games1: " + LEVEL1), 1) << "only the first fetch logged level 1";
  EXPECT_TRUE(log.Contains("Exception: Level1 is not an array of arrays of integers"));
}

TEST_F(RemoteConfigTest, GamesThatCantBePlayedAreDroppedWithOneLine) {
  // The tiles counted here are all entries but the equals sign: the first game has 7 entries, so 6
  // tiles. Of the 9 games the first two are kept; the six faulty ones and the empty array make the
  // 7 dropped.
  const std::string level = "[" + std::string("[1,-1,2,-1,3,-9,6],")  // 6 tiles: kept
                            + "[1,-1,2,-1,3,-1,4,-1,5,-9,15],"        // 10 tiles: kept
                            + "[1,-1,2,-9,3],"                        // 4 tiles
                            + "[1,-1,2,-1,3,-1,4,-9],"                // no result
                            + "[1,2,-1,3,-1,-9,6],"                   // not alternating
                            + "[1,-1,2,-1,3,-2,6],"                   // no "="
                            + "[1,-1,2,-2,3,-9,-1],"                  // result an operator
                            + "[1,-5,2,-1,3,-9,6],"                   // no such operator
                            + "[]]";
  GameListPtr games = RemoteConfigManager::ConvertLevel(level, "Level0");
  EXPECT_EQ(ToCompactJson(*games), "[[1,-1,2,-1,3,-9,6],[1,-1,2,-1,3,-1,4,-1,5,-9,15]]");
  EXPECT_EQ(CountLines("Level0: dropped 7 of 9 games that are not 6, 8 or 10 numbers and "
                       "operators alternating, then \"=\" and the result"),
            1);
  log.Clear();
  RemoteConfigManager::ConvertLevel(LEVEL1, "Level1");
  EXPECT_EQ(log.Count(), 0u) << "nothing dropped, nothing said";
}

class FailingStart final : public RemoteConfigService {
 public:
  int GetInt(std::string_view, int fallback) const override { return fallback; }
  std::string GetJson(std::string_view, std::string_view fallback) const override {
    return std::string(fallback);
  }
  std::string GetJsonConfig() const override { return "{}"; }
  // Throws from inside the coroutine, so the error reaches the fetch through the returned task, as
  // that of a real asynchronous start would.
  engine::Task<void> InitializeAsync() override {
    throw std::runtime_error("services are down");
    // Never reached, but its presence is what makes this function a coroutine. Without it the
    // exception would leave the call itself and no task would be returned.
    co_return;
  }
};

TEST_F(RemoteConfigTest, AFailedStartIsLoggedOnceAndSkipsTheCallback) {
  RemoteConfigService::SetInstance(std::make_shared<FailingStart>());
  EXPECT_FALSE(Fetch());
  EXPECT_EQ(CountLines("Exception: services are down"), 1);
}

TEST_F(RemoteConfigTest, SourcesFallBackInOrderAndAGoodOneIsCached) {
  fs::path cache = data.Path() / "cache" / "config-cache.json";
  Install(WriteFile("given.json", GOOD).string());
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(0), LEVEL0);
  ASSERT_TRUE(fs::exists(cache));
  // 90 is the duration in GOOD; the bundled file says 60, so this also shows which document the
  // service answers from.
  EXPECT_EQ(RemoteConfigService::Instance().GetInt("Level0_duration", 0), 90);
  // The id handed to FetchConfigs arrives at the service: a UUID is 32 hex digits and 4 hyphens,
  // 36 characters.
  EXPECT_EQ(RemoteConfigService::Instance().CustomUserID().size(), 36u);

  // A broken --config leaves the lists until the next source, the cache, is read.
  Install(WriteFile("broken.json", R"({"Level0": [[1,-1)").string());
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(0), LEVEL0);
  EXPECT_TRUE(log.Contains("broken.json can't be used: "));
  EXPECT_TRUE(log.Contains("Remote configuration: using " + cache.string()));

  // No cache: the bundled file.
  fs::remove(cache);
  // A missing file is passed over just as a broken one is.
  Install((data.Path() / "missing.json").string());
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(0), "[[1,-1,1,-1,1,-9,3]]");
  EXPECT_FALSE(fs::exists(cache)) << "only a fetch of --config is cached";

  // Nothing usable: no callback, the lists and values kept.
  InstallRemoteConfig({(data.Path() / "missing.json").string(), {}, data.Path() / "none.json"});
  // All three sources are out: a missing file, an empty cache path and a bundled path where
  // nothing was written. The lists therefore still hold the bundled games of the fetch before.
  EXPECT_FALSE(Fetch());
  EXPECT_EQ(Games(0), "[[1,-1,1,-1,1,-9,3]]");
  EXPECT_TRUE(log.Contains("Exception: no configuration could be fetched"));
}

TEST_F(RemoteConfigTest, ADeeplyNestedOrUnboundedDocumentIsRefused) {
  // The brackets balance and the text is valid JSON, 101 levels deep with the outer object, so
  // depth is the only ground for refusing it. No good fetch came before in this test, so there is
  // no cache and the bundled file is next.
  Install(WriteFile("deep.json", R"({"x": )" + std::string(100, '[') + std::string(100, ']') + "}")
              .string());
  EXPECT_TRUE(Fetch());
  EXPECT_TRUE(log.Contains("nests arrays and objects deeper than"));
  EXPECT_EQ(Games(0), "[[1,-1,1,-1,1,-9,3]]") << "the bundled file";
}

// A configuration server on 127.0.0.1: "/ok", "/slow" (answers after 2 s), "/bad" (not JSON).
class ConfigServer {
 public:
  ConfigServer() {
    server_.Get("/ok", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(GOOD, "application/json");
      response.set_header("X-Seen-User", request.get_header_value("X-Tallino-User"));
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      response.set_content(GOOD, "application/json");
    });
    server_.Get("/bad", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html>oops</html>", "text/html");
    });
    // Binding happens in the constructor, on any free port, so port_ is set and Url is right
    // before the thread starts. Only the blocking listen call runs on the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ConfigServer() {
    // Stopping makes the listen call return; joining first would wait for it without end. The join
    // has to come before thread_ is destroyed, since destroying a joinable thread ends the
    // program.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(RemoteConfigTest, AnAddressIsFetchedOnAWorkerWithATimeout) {
  ConfigServer server;
  // The good fetch from the server fills this cache, and each failing address below falls back to
  // it.
  fs::path cache = data.Path() / "cache" / "config-cache.json";
  Install(server.Url("/ok"));
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(Games(1), LEVEL1);
  EXPECT_TRUE(fs::exists(cache));

  struct Case {
    const char* path;
    const char* why;
  };
  for (const Case& c : {Case{"/slow", "no answer in time"}, Case{"/bad", "is not JSON"},
                        Case{"/missing", "the server answered 404"}}) {
    log.Clear();
    // Half a second is well under the 2 seconds the slow path takes, so that request runs into the
    // timeout, while the other two are answered and refused for their content or status.
    Install(server.Url(c.path), 0.5);
    EXPECT_TRUE(Fetch()) << c.path;
    EXPECT_TRUE(log.Contains(server.Url(c.path) + " can't be used: ")) << c.path;
    EXPECT_TRUE(log.Contains(c.why)) << c.path;
    EXPECT_TRUE(log.Contains("Remote configuration: using " + cache.string())) << c.path;
  }
  // The scheme is there but no host follows, so this is refused as an address.
  Install("http://", 0.5);
  EXPECT_TRUE(Fetch());
  EXPECT_TRUE(log.Contains("not an http(s) address"));
}

}  // namespace
}  // namespace shell_test
