/*
 * Plays the part of an advertising network with objects made in the game itself, so that loads,
 * failures and ad events can be run through without a real one. The network posts each load's
 * answer to the main thread, and an interstitial posts its events the same way, so no handler runs
 * inside the call that caused it. Ads share ownership of the network, whose fill mode and views
 * they read when they are shown or loaded. The cards and strips belong to the engine and are
 * reached through handles.
 */
#include "services/test_ad_network.h"

#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/log.h"

namespace {

// Runs an ad's event handler later on the main thread, if the ad still has one set then.
void Raise(const std::weak_ptr<InterstitialAd>& ad, std::function<void(InterstitialAd&)> event) {
  // The queue holds the ad weakly, so a waiting event doesn't keep it alive; the lock does so
  // while the handler runs.
  engine::Post([ad, event] {
    if (auto live = ad.lock()) event(*live);
  });
}

class TestInterstitial final : public InterstitialAd,
                               public std::enable_shared_from_this<TestInterstitial> {
 public:
  explicit TestInterstitial(std::shared_ptr<TestAdNetwork> network)
      : network_(std::move(network)) {}
  // Dropping the last reference takes the card away too, without a closed event.
  ~TestInterstitial() override { Close(false); }

  bool CanShowAd() const override { return !shown_; }

  void Show() override {
    if (shown_) return;
    // Set before the fill mode is looked at, so a failed showing uses up the ad as well.
    shown_ = true;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    if (network_->Fill() == TestAdFill::FailShow) {
      Raise(self, [](InterstitialAd& ad) {
        if (ad.OnAdFullScreenContentFailed)
          ad.OnAdFullScreenContentFailed(AdError{"The test ad could not be shown."});
      });
      return;
    }
    engine::GameObject& card = engine::GameObject::Create("TestInterstitial");
    engine::DontDestroyOnLoad(card);
    card_ = card.GetHandle();
    // The card's callbacks hold the ad weakly: a strong reference would keep the ad alive for as
    // long as its card, and the destructor could not remove the card.
    std::weak_ptr<TestInterstitial> me = weak_from_this();
    auto close = [me] {
      if (auto live = me.lock()) live->Close(true);
    };
    auto& timer = card.AddComponent<AdAutoClose>();
    timer.seconds = network_->AutoCloseSeconds();
    timer.onTimeout = close;
    if (TestAdViews* views = network_->Views())
      views->DressInterstitial(card, close, [self] {
        Raise(self, [](InterstitialAd& ad) {
          if (ad.OnAdClicked) ad.OnAdClicked();
        });
      });
    // Opened and impression go in one queued call, in that order.
    Raise(self, [](InterstitialAd& ad) {
      if (ad.OnAdFullScreenContentOpened) ad.OnAdFullScreenContentOpened();
      if (ad.OnAdImpressionRecorded) ad.OnAdImpressionRecorded();
    });
  }

  void Destroy() override { Close(false); }

  // Takes the card off the screen; `report` raises the closed event.
  void Close(bool report) {
    // The handle is emptied before anything else, so a second close, say the button after the
    // timer, finds no card and raises nothing. The same return covers an ad that was never shown
    // or failed to show.
    engine::GameObject* card = card_.Get();
    card_.Reset();
    if (card == nullptr) return;
    engine::Destroy(card);
    if (report) {
      Raise(weak_from_this(), [](InterstitialAd& ad) {
        if (ad.OnAdFullScreenContentClosed) ad.OnAdFullScreenContentClosed();
      });
    }
  }

 private:
  std::shared_ptr<TestAdNetwork> network_;
  engine::Handle<engine::GameObject> card_;
  bool shown_ = false;
};

class TestBanner final : public BannerView {
 public:
  TestBanner(std::shared_ptr<TestAdNetwork> network, AdSize size, AdPosition position)
      : network_(std::move(network)), size_(size), position_(position) {}
  ~TestBanner() override { Destroy(); }

  void LoadAd() override {
    // A banner that already has its strip keeps it; after Destroy a new load can make another.
    if (network_->Fill() == TestAdFill::NoFill || strip_) return;
    engine::GameObject& strip = engine::GameObject::Create("TestBanner");
    engine::DontDestroyOnLoad(strip);
    strip_ = strip.GetHandle();
    if (TestAdViews* views = network_->Views()) views->DressBanner(strip, size_, position_);
  }
  void Hide() override {
    if (engine::GameObject* strip = strip_.Get()) strip->SetActive(false);
  }
  void Destroy() override {
    if (engine::GameObject* strip = strip_.Get()) engine::Destroy(strip);
    strip_.Reset();
  }

 private:
  std::shared_ptr<TestAdNetwork> network_;
  AdSize size_;
  AdPosition position_;
  engine::Handle<engine::GameObject> strip_;
};

}  // namespace

void AdAutoClose::Update() {
  if (seconds <= 0) return;
  // Unscaled time keeps the countdown running while the game's time scale is 0. With `seconds` 2
  // and frames of 0.5 s, the fourth update reaches 2.0 and closes.
  elapsed_ += engine::Time::Current().unscaledDeltaTime;
  if (elapsed_ < seconds) return;
  // Zeroed before the call, so the timeout fires once even if the component is updated again.
  seconds = 0;
  if (onTimeout) onTimeout();
}

void TestAdNetwork::Initialize(std::function<void()> done) {
  engine::Post([done] {
    if (done) done();
  });
}

void TestAdNetwork::LoadInterstitial(
    const std::string& adUnitId,
    std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)> done) {
  std::shared_ptr<TestAdNetwork> self = shared_from_this();
  engine::Post([self, adUnitId, done] {
    if (!done) return;
    // FailShow passes here and gets a real ad, which then fails in Show. The error is a local, so
    // its pointer holds only during `done`.
    if (self->fill_ == TestAdFill::NoFill) {
      AdError error{"No fill for " + adUnitId + "."};
      done(nullptr, &error);
      return;
    }
    done(std::make_shared<TestInterstitial>(self), nullptr);
  });
}

std::shared_ptr<BannerView> TestAdNetwork::CreateBanner(const std::string&, AdSize size,
                                                        AdPosition position) {
  return std::make_shared<TestBanner>(shared_from_this(), size, position);
}
