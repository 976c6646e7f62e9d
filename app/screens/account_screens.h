#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/overlays.h"

// The sheets of the games service over any screen, and its account dialogs: the sign-in (a
// name, or a code from another device), the rename, a short notice and the one-time code.
// Enter confirms and Escape closes each, as on every dialog of the game.
namespace screens {

// A sheet over the screen at the service's order; the back key closes it (destroys it, unless
// told otherwise). `area` gets the page-sized area it sits on, whose parent is the root.
GameObject& MakeSheet(const std::string& name, Rect at, GameObject*& area);
// A round ✕ at the sheet's top that destroys `root`.
void AddCloseButton(GameObject& sheet, GameObject& root, const std::string& name, float x);

// Asks for a name, or with `withCode` also offers to type a code from another device instead.
void ShowSignInDialog(bool withCode,
                      std::function<void(std::optional<GamesServiceScreens::SignInAnswer>)> done);
// Asks for a new name, `current` filled in.
void ShowRenameDialog(const std::string& current,
                      std::function<void(std::optional<std::string>)> done);
// A sheet of a title and up to three lines, closed by its OK button, Enter or Escape.
void ShowNotice(const std::string& name, const std::string& title,
                const std::vector<std::string>& lines);
// The code another device signs in with, as groups of digits, and the time it stays good
// counting down; a line saying the service can't be reached when there is none.
void ShowDeviceCodeSheet(std::optional<std::string> code, int expiresSeconds);

}  // namespace screens
