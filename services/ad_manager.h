#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"

// Banner and interstitial advertising. One lives across scenes (the splash scene holds it); a
// later copy destroys its own object. This build has no ads service: no banner is drawn and no
// interstitial ever loads, so every interstitial request goes straight on to its completion.
class AdManager final : public engine::Behaviour {
 public:
  std::string adUnitIdBannerAndroid = "ca-app-pub-3940256099942544/6300978111";
  std::string adUnitIdInterstitialAndroid = "ca-app-pub-3940256099942544/1033173712";

  // The registered manager, or null when none lives.
  static AdManager* Instance();

  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void LoadInterstitial();
  // Runs onClosed exactly once (may be empty): at once here, since no advertisement can show.
  // Every showAdsEveryNMatch-th request is one whose turn it is and is logged.
  void ShowInterstitial(std::function<void()> onClosed);

  bool BannerWanted() const { return bannerWanted; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static int RemoteEveryNMatch();

  bool interstitialReady = false;
  int showEveryNMatch = 3;
  bool bannerWanted = false;
};
