#pragma once

#include <memory>
#include <string>

#include "app/screens/widgets.h"
#include "services/local_games_service.h"
#include "services/test_ad_network.h"

// What shows over the screens: the games service's dialog and lists, the test advertisements
// and the page turn of every scene change.
namespace screens {

// Canvas orders: scenes draw at 0, then these.
inline constexpr int ORDER_BANNER = 40;
inline constexpr int ORDER_SERVICE = 50;
inline constexpr int ORDER_ACHIEVEMENT = 60;
inline constexpr int ORDER_PAGE_TURN = 90;
inline constexpr int ORDER_INTERSTITIAL = 100;

// Makes `object` a canvas scaled to the page at `order`; returns its page-sized area.
GameObject& MakeOverlay(GameObject& object, int order);

// The page-curl book over the scene, switched off until the scene has loaded.
void AddPageTurn();

// The note of an achievement just earned, kept across scenes over every screen.
void AddAchievementToast();

std::shared_ptr<GamesServiceScreens> MakeGamesServiceScreens();
std::shared_ptr<TestAdViews> MakeTestAdViews();

}  // namespace screens
