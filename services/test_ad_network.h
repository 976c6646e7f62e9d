#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "services/ads_service.h"

// How the test network answers: every load fills, none fills, or loads fill and showing fails.
enum class TestAdFill { Fill, NoFill, FailShow };

// The look of the test network's advertisements; the program supplies it. The network makes the
// objects (kept across scenes) and asks for them to be dressed.
class TestAdViews {
 public:
  virtual ~TestAdViews() = default;
  virtual void DressBanner(engine::GameObject& banner, AdSize size, AdPosition position) = 0;
  // `close` ends the advertisement (its close button calls it), `click` follows its link.
  virtual void DressInterstitial(engine::GameObject& card, std::function<void()> close,
                                 std::function<void()> click) = 0;
};

// Closes a shown interstitial by itself after `seconds` (0 or less: never).
class AdAutoClose final : public engine::Behaviour {
 public:
  float seconds = 0;
  std::function<void()> onTimeout;

 protected:
  void Update() override;

 private:
  float elapsed_ = 0;
};

// An advertising network that serves test advertisements drawn in the game: a labelled strip
// for the banner and a full-screen card for the interstitial. Loads and events arrive on a later
// frame through the engine's main-thread queue.
class TestAdNetwork final : public AdsService, public std::enable_shared_from_this<TestAdNetwork> {
 public:
  explicit TestAdNetwork(TestAdFill fill = TestAdFill::Fill, float autoCloseSeconds = 0)
      : fill_(fill), autoCloseSeconds_(autoCloseSeconds) {}

  void SetViews(std::shared_ptr<TestAdViews> views) { views_ = std::move(views); }

  void Initialize(std::function<void()> done) override;
  void SetRaiseAdEventsOnMainThread(bool) override {}
  void LoadInterstitial(
      const std::string& adUnitId,
      std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)> done) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;

  TestAdFill Fill() const { return fill_; }
  float AutoCloseSeconds() const { return autoCloseSeconds_; }
  TestAdViews* Views() const { return views_.get(); }

 private:
  TestAdFill fill_;
  float autoCloseSeconds_;
  std::shared_ptr<TestAdViews> views_;
};
