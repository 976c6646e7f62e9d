#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/event.h"
#include "services/ads_service.h"

// Banner and interstitial advertising. One lives across scenes (the splash scene holds it); a
// later copy destroys its own object. The banner is rebuilt one frame after every scene load
// while it is wanted; an interstitial shows on one end-of-match request out of every
// "showAdsEveryNMatch", never while a scene is being replaced.
class AdManager final : public engine::SingleInstance<AdManager> {
 public:
  // The network's published sample units: the production identifiers hold the test ones.
  std::string adUnitIdBannerAndroid = "ca-app-pub-3940256099942544/6300978111";
  std::string adUnitIdBannerIOS = "ca-app-pub-3940256099942544/2934735716";
  std::string adUnitIdBannerAndroidTest = "ca-app-pub-3940256099942544/6300978111";
  std::string adUnitIdBannerIOSTest = "ca-app-pub-3940256099942544/2934735716";
  std::string adUnitIdInterstitialAndroid = "ca-app-pub-3940256099942544/1033173712";
  std::string adUnitIdInterstitialIOS = "ca-app-pub-3940256099942544/4411468910";
  std::string adUnitIdInterstitialAndroidTest = "ca-app-pub-3940256099942544/1033173712";
  std::string adUnitIdInterstitialIOSTest = "ca-app-pub-3940256099942544/4411468910";
  bool useAdaptiveBanner = true;
  AdPosition bannerPosition = AdPosition::Bottom;

  // The registered manager, or null when none lives.
  static AdManager* Instance() { return LiveInstance(); }
  // The ads service a manager made later uses; without one, a test network that never fills.
  static void SetDefaultService(std::shared_ptr<AdsService> service);

  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void LoadInterstitial();
  // Runs onClosed (may be empty) once: at once when no advertisement shows, else when it closes
  // or fails to show.
  void ShowInterstitial(std::function<void()> onClosed);

  bool BannerWanted() const { return bannerWanted; }
  bool HasBanner() const { return bannerView != nullptr; }
  bool InterstitialReady() const { return interstitialReady; }
  bool IsShowingInterstitial() const { return isShowingInterstitial; }
  bool IsSceneTransition() const { return isSceneTransition; }
  int ShowEveryNMatch() const { return showEveryNMatch; }

 protected:
  void AwakeInstance() override;
  void Start() override;
  void OnDestroyInstance() override;

 private:
  static int RemoteEveryNMatch();
  void AttachEvents(InterstitialAd& ad);
  void OnClosed(bool failed);
  void RunPending();
  void ShowNow(const char* line);
  void GiveUp();
  void InternalCreateAndLoadBanner();
  void DropBanner();
  engine::Routine ShowInterstitialWhenReady(float delay);
  engine::Routine RecreateBannerNextFrame();
  engine::Routine ClearSceneTransitionNextFrame();

  bool interstitialReady = false;
  int showEveryNMatch = 3;
  std::shared_ptr<BannerView> bannerView;
  std::shared_ptr<InterstitialAd> interstitialAd;
  bool isShowingInterstitial = false;
  bool isSceneTransition = false;
  std::function<void()> _onInterstitialClosed;
  bool bannerWanted = false;

  std::shared_ptr<AdsService> service_;
  engine::Subscription loaded_;
  engine::Subscription activeChanged_;
};
