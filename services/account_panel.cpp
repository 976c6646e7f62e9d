/*
 * Draws the account part of the profile from the state GPGManager holds. Start() draws once; after
 * that Update() compares the login state with the one last drawn and redraws only when they
 * differ. The buttons just hand over to GPGManager, so a finished sign-in reaches the screen
 * through that comparison, not through a callback.
 */
#include "services/account_panel.h"

#include "core/rules/logger.h"
#include "services/gpg_manager.h"
#include "shell/click.h"
#include "shell/localization_manager.h"

namespace {

void Show(const engine::Handle<engine::GameObject>& handle, bool on) {
  if (engine::GameObject* object = handle.Get()) object->SetActive(on);
}

}  // namespace

void AccountPanel::Start() {
  Refresh();
}

void AccountPanel::Update() {
  if (static_cast<int>(GPGManager::Instance().IsLoggedIn()) != signedIn_) Refresh();
}

void AccountPanel::Refresh() {
  GPGManager& games = GPGManager::Instance();
  const bool shared = games.UsesSharedService();
  const bool in = games.IsLoggedIn();
  signedIn_ = static_cast<int>(in);
  Show(panel, shared);
  Show(signIn, shared && !in);
  Show(rename, shared && in);
  Show(device, shared && in);
  if (engine::ui::Text* text = who.Get())
    text->SetText(in ? LocalizationManager::TextOr("profile_signed_in_as", "Signed in as") + " " +
                           games.PlayerName()
                     : LocalizationManager::TextOr("profile_not_signed_in", "Not signed in"));
}

void AccountPanel::SignIn() {
  Logger::Log("AccountPanel.SignIn");
  ::PlayClick();
  GPGManager::Instance().ManualLogin();
}

void AccountPanel::Rename() {
  Logger::Log("AccountPanel.Rename");
  ::PlayClick();
  // The answer may come after the panel is gone, so the callback holds a handle instead of this.
  // It has to redraw by itself: a new name leaves the login state unchanged, and Update() would
  // not notice it.
  engine::Handle<AccountPanel> self = HandleAs<AccountPanel>();
  GPGManager::Instance().ShowRename([self](const std::string&) {
    if (AccountPanel* live = self.Get()) live->Refresh();
  });
}

void AccountPanel::AnotherDevice() {
  Logger::Log("AccountPanel.AnotherDevice");
  ::PlayClick();
  GPGManager::Instance().ShowDeviceCode();
}
