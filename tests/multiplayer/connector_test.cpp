// The session connector and the match messages against a real tallino-server: the connector in
// this process on one side, a bare session runner speaking the match messages on the other.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/config_document.h"
#include "content/remote_config_service.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "multiplayer/lumo_game_data_sync.h"
#include "multiplayer/nexa_connector.h"
#include "multiplayer/nexa_rpc_manager.h"
#include "net/session_runner.h"
#include "tests/server/server_process.h"

namespace {

using MessageType = NexaRPCManager::MessageType;

TEST(MatchMessages, DecodeTakesTheFirstColonAndExactNames) {
  struct Case {
    std::string text;
    MessageType type;
    std::string payload;
  };
  // A rejected text gives back an empty payload as well as NULL_TYPE: "refreshscore:1;2" fails on
  // case and its "1;2" is dropped. "PLAYERNAME:a:b" is cut at the first colon, so the payload
  // keeps the second one. A number before the colon is accepted too, as "300:7;90" shows, while
  // the name NULL is refused like an unknown one.
  const std::vector<Case> cases{
      {"CLIENTREADY:", MessageType::CLIENTREADY, ""},
      {"CLIENTREADY", MessageType::NULL_TYPE, ""},
      {"PLAYERNAME:a:b", MessageType::PLAYERNAME, "a:b"},
      {"refreshscore:1;2", MessageType::NULL_TYPE, ""},
      {"300:7;90", MessageType::REFRESHSCORE, "7;90"},
      {"   ", MessageType::NULL_TYPE, ""},
      {"GAMES1:[1,2]", MessageType::GAMES1, "[1,2]"},
      {"NULL:x", MessageType::NULL_TYPE, ""},
      {"REMATCH:", MessageType::REMATCH, ""},
  };
  for (const Case& c : cases) {
    auto [type, payload] = NexaRPCManager::DecodeMessage(c.text);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(payload, c.payload) << c.text;
  }
  // Encoding writes the name, not the number, although decoding takes both.
  EXPECT_EQ(NexaRPCManager::EncodeMessage(MessageType::REFRESHSCORE, "3;120"),
            "REFRESHSCORE:3;120");
}

// Padding adds zeros on the left up to three characters, so "7" becomes "007". A longer code keeps
// its own leading zeros, and an empty one stays empty instead of turning into "000".
TEST(RoomCodes, PaddedToThreeAndMadeOfTheAskedDigits) {
  Common::SetRoomCode("7");
  EXPECT_EQ(Common::RoomCode(), "007");
  Common::SetRoomCode("00042");
  EXPECT_EQ(Common::RoomCode(), "00042");
  Common::SetRoomCode("");
  EXPECT_EQ(Common::RoomCode(), "");
  for (int length = 1; length <= 9; ++length) {
    std::string code = Common::GetUniqueId(length);
    EXPECT_EQ(code.size(), static_cast<std::size_t>(length)) << code;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
  }
}

// What the bare peer hears.
class Peer final : public net::SessionCallbacks {
 public:
  std::vector<std::string> heard;
  // Weak, so the peer does not keep a despawned object alive. Tests also poll expired() to learn
  // that the first spawn has arrived.
  std::weak_ptr<net::NetworkObject> object;
  void OnObjectSpawned(net::SessionRunner& runner, net::NetworkObject& spawned) override {
    object = runner.FindObject(spawned.Id());
  }
  void OnRpc(net::SessionRunner&, net::NetworkObject&, const std::string&, net::PlayerRef,
             const std::string& text) override {
    heard.push_back(text);
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can match only at the start of the text, so this counts messages
    // beginning with the prefix and ignores it further in.
    for (const auto& text : heard) n += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

class ConnectorTest : public testing::Test {
 protected:
  ConnectorTest() : runtime(std::make_unique<engine::ManualClock>(1.0 / 60.0)) {
    runner.serverPort = server.Port();
    runner.objects = {
        NexaRPCManager::Template(),
        {std::string(LumoGameDataSync::OWNER), {}, {LumoGameDataSync::Declaration()}}};
    // The manager's state is static and outlives a fixture, so it is torn down before this test's
    // connector exists.
    NexaRPCManager::CustomDestroy();
    engine::GameObject& object = engine::GameObject::Create("NexaConnector");
    connector = &object.AddComponent<NexaConnector>();
    // Set before the first frame runs, so the connector has the server's port and both object
    // templates from its first step on.
    connector->sessionRunnerTemplate = runner;
    runtime.Step();
  }

  // Frames (with the network's real time between them) until `done`, within a generous cap.
  template <class F>
  bool Until(F done, std::vector<net::SessionRunner*> others = {}) {
    // The sleeps alone make the cap at least 4 seconds (2000 rounds of 2 ms). Bare runners are not
    // driven by the runtime, so a test must pass in each one whose traffic it waits for. The
    // condition is checked once more after the loop, so one that comes true in the last round
    // still counts.
    for (int i = 0; i < 2000 && !done(); ++i) {
      runtime.Step();
      for (auto* other : others) other->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // Runs a fixed number of frames with no condition to end it early, for checks that something
  // does not happen: 100 frames leave at least 200 ms for a stray message to arrive.
  void Pump(int frames, std::vector<net::SessionRunner*> others) {
    for (int i = 0; i < frames; ++i) {
      runtime.Step();
      for (auto* other : others) other->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<net::SessionRunner> BarePeer(Peer& peer, const std::string& room,
                                               std::shared_ptr<Peer>& keep) {
    auto bare = std::make_unique<net::SessionRunner>(runner);
    // The peer is a local of the test, so the shared pointer gets a deleter that does nothing.
    // Callers declare the peer and keep before the runner, which means the runner is destroyed
    // first and its callbacks outlast it.
    keep = std::shared_ptr<Peer>(&peer, [](Peer*) {});
    bare->AddCallbacks(keep);
    net::StartGameArgs args;
    // The same two properties as in Start, with the same level, so that a bare peer and the
    // connector meet when their room names match.
    args.sessionProperties = {{"Level", net::SessionProperty(0)},
                              {"Room", net::SessionProperty(room)}};
    bare->StartGame(args);
    return bare;
  }

  // The task needs frames to make progress: wait for IsDone through Until before calling Get.
  engine::Task<bool> Start(const std::string& room) {
    return connector->StartGame(
        true, {{"Level", net::SessionProperty(0)}, {"Room", net::SessionProperty(room)}}, 2, room);
  }

  // Member order matters. The server is built first because the constructor reads its port, and it
  // is destroyed last, after the runtime and the connector living in it.
  ServerProcess server;
  engine::Runtime runtime;
  net::RunnerTemplate runner;
  NexaConnector* connector = nullptr;
};

TEST_F(ConnectorTest, AnEmptyLevelListSendsThirtyZerosAndLeavesNoGames) {
  Common::games0 = std::make_shared<GameList>();
  GameManager::Instance().level = 0;
  GameManager::Instance().LoadGames(0, false);
  int started = 0;
  connector->OnGameCanStart.Add([&] { ++started; });
  engine::Task<bool> hosting = Start("empty");
  ASSERT_TRUE(Until([&] { return hosting.IsDone(); }));
  ASSERT_TRUE(hosting.Get());
  Peer peer;
  std::shared_ptr<Peer> keep;
  auto client = BarePeer(peer, "empty", keep);
  ASSERT_TRUE(Until([&] { return !peer.object.expired(); }, {client.get()}));
  // The bare peer runs no game code, so the test says by hand that the client is ready. The host's
  // games list is awaited only after that.
  peer.object.lock()->Rpc(NexaRPCManager::RPC_FROM_CLIENT, "CLIENTREADY:");
  ASSERT_TRUE(Until([&] { return peer.Count("GAMES0:") == 1; }, {client.get()}));
  // One zero here and 29 from the loop make thirty. The closing bracket is part of the prefix
  // counted below, so a list of thirty-one would not match.
  std::string zeros = "GAMES0:[0";
  for (int i = 1; i < 30; ++i) zeros += ",0";
  EXPECT_EQ(peer.Count(zeros + "]"), 1);
  // The zeros are only what goes over the wire; the host's own list must stay empty.
  EXPECT_TRUE(GameManager::Instance().Games()->empty());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(peer.Count("PLAYERNAME:"), 1);
}

TEST_F(ConnectorTest, AWaitForTheMatchObjectEndsWithItsSession) {
  // A bare host that never spawns: the connector joins it and waits for the match object.
  Peer host;
  std::shared_ptr<Peer> keepHost;
  auto bareHost = BarePeer(host, "first", keepHost);
  ASSERT_TRUE(Until([&] { return bareHost->IsRunning(); }, {bareHost.get()}));
  engine::Task<bool> joining = Start("first");
  ASSERT_TRUE(Until([&] { return joining.IsDone(); }, {bareHost.get()}));
  ASSERT_TRUE(joining.Get());
  // The bare peer was running first, so the connector must have joined as a client. Only then is
  // it left waiting for a match object that does not come.
  EXPECT_FALSE(connector->SessionRunner()->IsServer());
  // Reset while that wait is still pending, which is the case under test.
  engine::Task<void> reset = connector->ResetInstanceAsync();
  ASSERT_TRUE(Until([&] { return reset.IsDone(); }, {bareHost.get()}));
  // The seat is given up at once, long before a silent link would count as lost: the bare
  // host hears that its session is down to itself.
  EXPECT_TRUE(Until([&] { return bareHost->ActivePlayers().size() == 1; }, {bareHost.get()}));

  // A later session that this peer hosts: its own spawn must not answer the old wait.
  engine::Task<bool> hosting = Start("second");
  ASSERT_TRUE(Until([&] { return hosting.IsDone(); }));
  ASSERT_TRUE(hosting.Get());
  Peer client;
  std::shared_ptr<Peer> keepClient;
  auto bareClient = BarePeer(client, "second", keepClient);
  // Hearing the name first proves that messages reach this client, so the zero counts below mean
  // silence and not a dead link.
  ASSERT_TRUE(Until([&] { return client.Count("PLAYERNAME:") == 1; }, {bareClient.get()}));
  Pump(100, {bareClient.get(), bareHost.get()});
  // A wait left over from the first session would take the new spawn for its own and announce
  // itself ready. Both peers are checked, as the message could turn up in either session.
  EXPECT_EQ(client.Count("CLIENTREADY:"), 0);
  EXPECT_EQ(host.Count("CLIENTREADY:"), 0);
}

TEST_F(ConnectorTest, TheGamesListIsCutWholeCharactersAndOnlyTheHostWritesIt) {
  engine::GameObject& unbound = engine::GameObject::Create("Unbound");
  // Added to a plain object that no session spawned, so its replicated text has nothing behind it
  // and reading must throw.
  auto& early = unbound.AddComponent<LumoGameDataSync>();
  try {
    early.GamesData();
    ADD_FAILURE() << "read before spawn";
  } catch (const net::PropertyAccessError& error) {
    EXPECT_STREQ(error.what(),
                 "Error when accessing LumoGameDataSync._GamesData: replicated properties can only "
                 "be accessed once the object has been spawned");
  }
  // Removed so that the search by type further down finds the spawned component and not this one.
  engine::Destroy(unbound);

  engine::Task<bool> hosting = Start("texts");
  ASSERT_TRUE(Until([&] { return hosting.IsDone(); }));
  ASSERT_TRUE(hosting.Get());
  Peer peer;
  std::shared_ptr<Peer> keep;
  auto client = BarePeer(peer, "texts", keep);
  ASSERT_TRUE(Until([&] { return connector->SessionRunner()->ActivePlayers().size() == 2; },
                    {client.get()}));
  connector->SessionRunner()->Spawn(LumoGameDataSync::OWNER, net::PlayerRef{});
  // Looked up with no frame in between: Spawn must have created the component by the time it
  // returns.
  auto* sync = engine::FindObjectOfType<LumoGameDataSync>();
  ASSERT_NE(sync, nullptr);
  // 300 two-byte characters: the cut keeps 128 whole ones.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
  // 600 bytes go in. 128 characters of two bytes are 256 bytes, which is why the checks below
  // compare sizes and substrings with 256.
  sync->SetGamesData(accents);
  // Searched afresh on every call, by template name, because the client may hold other objects as
  // well. Null until the object has arrived.
  auto replica = [&]() -> std::shared_ptr<net::NetworkObject> {
    for (const auto& weak : client->Objects()) {
      auto object = weak.lock();
      if (object && object->TemplateName() == LumoGameDataSync::OWNER) return object;
    }
    return nullptr;
  };
  // Waits for the text as well as the object, since the spawn may be seen before the value set
  // after it.
  auto arrived = [&] {
    auto object = replica();
    return object && object->GetText(LumoGameDataSync::PROPERTY).size() == 256;
  };
  ASSERT_TRUE(Until(arrived, {client.get()}));
  EXPECT_EQ(replica()->GetText(LumoGameDataSync::PROPERTY), accents.substr(0, 256));
  EXPECT_EQ(sync->GamesData(), accents.substr(0, 256));
  // The client's write changes nothing.
  replica()->SetText(LumoGameDataSync::PROPERTY, "[1]");
  // Gives the write at least 100 ms to reach the host, whose value is then read again.
  Pump(50, {client.get()});
  EXPECT_EQ(sync->GamesData(), accents.substr(0, 256));
}

TEST_F(ConnectorTest, AHostileHostsImpossibleScoresAndSecondGamesListAreDropped) {
  // The round length feeds the score limit, so it is fixed at 90 seconds here. The instance is
  // shared by the whole process and is cleared at the end.
  RemoteConfigService::SetInstance(std::make_shared<ConfigDocument>(
      ConfigDocument::Parse(R"({"Level0_duration": 90})", "test")));
  GameManager::Instance().level = 0;
  std::vector<std::vector<int>> lists;
  std::vector<std::pair<int, int>> scores;
  std::vector<int> finals;
  auto listsSeen = NexaRPCManager::OnGameReceived.Subscribe(
      [&](const std::vector<int>& games) { lists.push_back(games); });
  // The payload is solved count, then score: "2;1802" arrives as the pair {2, 1802}.
  auto scoresSeen = NexaRPCManager::OnUpdateScore.Subscribe(
      [&](int solved, int score) { scores.emplace_back(solved, score); });
  auto finalsSeen =
      NexaRPCManager::OnOpponentFinished.Subscribe([&](int score) { finals.push_back(score); });

  Peer host;
  std::shared_ptr<Peer> keep;
  auto bareHost = BarePeer(host, "hostile", keep);
  // The bare peer must be running before the connector starts, or the connector could become the
  // host itself.
  ASSERT_TRUE(Until([&] { return bareHost->IsRunning(); }, {bareHost.get()}));
  engine::Task<bool> joining = Start("hostile");
  ASSERT_TRUE(Until([&] { return joining.IsDone(); }, {bareHost.get()}));
  ASSERT_TRUE(joining.Get());
  ASSERT_TRUE(Until([&] { return bareHost->ActivePlayers().size() == 2; }, {bareHost.get()}));
  net::PlayerRef joiner = connector->SessionRunner()->LocalPlayer();
  auto object = bareHost->Spawn(NexaRPCManager::TEMPLATE_NAME, joiner).lock();
  ASSERT_TRUE(object);
  // Messages go out only once the connector's side has the match object to receive them.
  ASSERT_TRUE(Until([] { return NexaRPCManager::HasSpawned(); }, {bareHost.get()}));

  auto send = [&](const std::string& text) { object->Rpc(NexaRPCManager::RPC_FROM_SERVER, text); };
  std::string first = "GAMES0:[0";
  std::string second = "GAMES0:[1";
  for (int i = 1; i < 30; ++i) {
    first += ",0";
    second += ",1";
  }
  // A list of two is dropped and must not use up the one list a match accepts: the thirty zeros
  // sent next still get through, and the thirty ones after them do not.
  send("GAMES0:[0,0]");
  send(first + "]");
  send(second + "]");
  // A right answer in a 90 s round at level 0 gives at most 901.
  for (const char* hostile :
       {"REFRESHSCORE:-2147483648;10", "REFRESHSCORE:3;-1", "REFRESHSCORE:31;10",
        "REFRESHSCORE:2;1803", "REFRESHSCORE:1;198000", "GAMEFINISHED:-5", "GAMEFINISHED:27031"}) {
    // Each value breaks a bound: a negative count or score, 31 solved out of 30 games, or a score
    // above 901 for each solved game.
    send(hostile);
  }
  // Both sit exactly on the limit and must pass: 2 x 901 = 1802 and 30 x 901 = 27030. One point
  // more, 1803 or 27031, is among the refused ones above.
  send("REFRESHSCORE:2;1802");
  send("GAMEFINISHED:27030");
  // The valid final score is sent last, so its arrival marks the end of the batch. The extra
  // frames let anything wrongly accepted show up before the counts are compared.
  ASSERT_TRUE(Until([&] { return finals.size() == 1; }, {bareHost.get()}));
  Pump(30, {bareHost.get()});
  // Asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], std::vector<int>(30, 0));
  EXPECT_EQ(scores, (std::vector<std::pair<int, int>>{{2, 1802}}));
  EXPECT_EQ(finals, std::vector<int>{27030});
  RemoteConfigService::SetInstance(nullptr);
}

}  // namespace
