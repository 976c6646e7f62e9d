// Fonts come from fontconfig's library in the process: a face's pattern finds its file even with
// no fontconfig tool to run (PATH empty), as on a player's machine with only the libraries.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_text.h"

namespace {

class Fonts : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ENGINE_FONT_DISPLAY");
    unsetenv("ENGINE_FONT_PLAIN");
    setenv("PATH", "", 1);
  }
};

// The file's name without its extension: Debian ships some families as .otf, others as .ttf.
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

TEST_F(Fonts, APatternFindsItsFamilysFile) {
  struct Case {
    const char* pattern;
    const char* file;
  };
  for (const Case& c :
       {Case{"Comic Neue:bold", "ComicNeue-Bold"}, Case{"DejaVu Sans:bold", "DejaVuSans-Bold"},
        Case{"DejaVu Sans", "DejaVuSans"}}) {
    engine::SdlText text(nullptr);
    text.SetFontPattern(engine::FontFace::Display, c.pattern);
    EXPECT_EQ(FileName(text.FontPath(engine::FontFace::Display)), c.file) << c.pattern;
  }
}

TEST_F(Fonts, AnUnknownFamilyStillDrawsWithFontconfigsNearest) {
  engine::SdlText text(nullptr);
  text.SetFontPattern(engine::FontFace::Plain, "No Such Family 'quoted':weight=bold");
  EXPECT_FALSE(text.FontPath(engine::FontFace::Plain).empty());
  EXPECT_GT(text.Measure("12 + 3", 20, engine::FontFace::Plain).x, 0);
}

}  // namespace
