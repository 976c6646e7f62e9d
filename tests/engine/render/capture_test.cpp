/*
 * Saves images as PNG files in the temporary folder and loads them back, checking row order, exact
 * bytes and what happens on failure. Each file name starts with the process id, so test runs side
 * by side do not share files.
 */
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_capture.h"
#include "engine/log.h"

namespace engine {
namespace {

std::filesystem::path TempFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

TEST(Png, SavesTopRowFirstAndLoadsBackTheSameImage) {
  Image image(3, 2, {10, 20, 30, 255});
  image.SetPixel(0, 1, {255, 0, 0, 255});  // top-left
  image.SetPixel(2, 0, {0, 0, 255, 128});  // bottom-right, translucent
  auto file = TempFile("capture.png");
  ASSERT_TRUE(SavePng(image, file));

  // Read with SDL_image directly: if SavePng and LoadPng both had the rows upside down, the round
  // trip alone would still match.
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  const auto* first = static_cast<const std::uint8_t*>(rgba->pixels);
  EXPECT_EQ(first[0], 255);  // the file's first pixel is the image's top-left
  EXPECT_EQ(first[2], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(raw);

  Image loaded = LoadPng(file);
  ASSERT_EQ(loaded.Width(), 3);
  ASSERT_EQ(loaded.Height(), 2);
  EXPECT_EQ(loaded.Bytes(), image.Bytes());
  std::filesystem::remove(file);
}

TEST(Png, FailuresAreLoggedNotThrown) {
  LogCapture log;
  EXPECT_FALSE(SavePng(Image(), TempFile("empty.png")));
  EXPECT_FALSE(SavePng(Image(1, 1), "/nonexistent-dir/x.png"));
  EXPECT_TRUE(LoadPng("/nonexistent-dir/x.png").Empty());
  auto notPicture = TempFile("not.png");
  {
    std::FILE* f = std::fopen(notPicture.string().c_str(), "w");
    std::fputs("text", f);
    std::fclose(f);
  }
  EXPECT_TRUE(LoadPng(notPicture).Empty());
  std::filesystem::remove(notPicture);
  // One log entry for each failure: the empty image, the missing folder on save and on load, and
  // the text file.
  EXPECT_EQ(log.Count(), 4u);
}

}  // namespace
}  // namespace engine
