#include "engine/file.h"

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(File, WriteReplacesWholeAndReadGivesTheBytes) {
  fs::path dir = fs::path(testing::TempDir()) / "file_test";
  fs::create_directories(dir);
  fs::path file = dir / "data.txt";
  engine::WriteFileAtomically(file, "a much longer first text\n");
  engine::WriteFileAtomically(file, std::string_view("x\0y", 3));
  EXPECT_EQ(engine::ReadFile(file), std::string("x\0y", 3));
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "data.txt") << "a temporary was left behind";
  }
}

TEST(File, ErrorsNameTheFile) {
  fs::path missing = fs::path(testing::TempDir()) / "no_such_dir" / "f.txt";
  try {
    engine::WriteFileAtomically(missing, "x");
    FAIL() << "write into a missing directory succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
  EXPECT_THROW(engine::ReadFile(missing), std::runtime_error);

  fs::path directory = fs::path(testing::TempDir());
  try {
    engine::ReadFile(directory);
    FAIL() << "a directory read as a file";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(directory.string()), std::string::npos)
        << error.what();
  }
}
