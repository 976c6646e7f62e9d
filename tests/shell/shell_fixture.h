#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/preferences.h"

namespace shell_test {

// A fresh temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes every later write to the store's file fail inside SQLite, with "store is sealed".
void SealStore(const std::filesystem::path& file);

// A deterministic runtime on a manual clock (60 frames a second), a real preference file in a
// temporary folder as the shared store, and a capture of the log.
class ShellTest : public testing::Test {
 protected:
  ShellTest();
  ~ShellTest() override;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  // Closes and reopens the preference file, as a restart of the app does.
  void RestartStore();
  std::filesystem::path StoreFile() const { return data.Path() / "prefs.db"; }
  // The number of captured lines that end with the text (the logger's prefix may stand before).
  int CountLines(const std::string& text) const;

  TempFolder data;
  engine::Runtime runtime;
  engine::LogCapture log;
};

}  // namespace shell_test
