#include "engine/file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace engine {

namespace {
std::runtime_error FileError(std::string_view what, const std::filesystem::path& file, int error) {
  return std::runtime_error(std::string(what) + " " + file.string() + ": " + std::strerror(error));
}
}  // namespace

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError("cannot read", file, errno);
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The stream buffer throws its own message, without the file's name, on a read error (a
    // directory, an I/O error).
    throw FileError("cannot read", file, errno);
  }
  if (in.bad()) throw FileError("cannot read", file, errno);
  return bytes;
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  // A name of its own for each write, so two writers of one file never share a temporary.
  static std::atomic<unsigned> writes{0};
  std::filesystem::path temporary = file;
  temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(writes++);
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) throw FileError("cannot write", file, errno);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // On disk before the rename: a crash must leave the old file or the new one, never an empty one.
  written = written && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  int error = errno;
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::remove(temporary.c_str());
    throw FileError("cannot write", file, error);
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, file, renameError);
  if (renameError) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + file.string() + ": " + renameError.message());
  }
}

}  // namespace engine
