#include "engine/file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Linux gives up on a chain of links after 40 as well.
constexpr int MAX_LINK_HOPS = 40;

std::runtime_error FileError(std::string_view what, const std::filesystem::path& file, int error) {
  return std::runtime_error(std::string(what) + " " + file.string() + ": " + std::strerror(error));
}

std::runtime_error FileError(std::string_view what, const std::filesystem::path& file,
                             std::string_view reason) {
  return std::runtime_error(std::string(what) + " " + file.string() + ": " + std::string(reason));
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t MIB = std::size_t{1} << 20;
  if (bytes >= MIB && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The file a write replaces: the end of the chain of symbolic links that starts at `file`.
std::filesystem::path WriteTarget(const std::filesystem::path& file) {
  std::filesystem::path target = file;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    std::error_code error;
    std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) throw FileError("cannot write", file, error.message());
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  throw FileError("cannot write", file, ELOOP);
}

// Whether the write target exists (its status in `info`); throws when it is not a regular file.
bool ReplaceableTarget(const std::filesystem::path& file, const std::filesystem::path& target,
                       struct stat& info) {
  if (lstat(target.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) throw FileError("cannot write", file, KindOf(info.st_mode));
  return true;
}

// Every byte, through short writes and interrupted calls; false with errno set otherwise.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Written, on disk and closed; false with errno set otherwise (the descriptor is closed).
bool WriteAndClose(int fd, std::string_view bytes) {
  bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && written) return false;
  errno = error;
  return written;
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

std::string ReadInputFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Non-blocking, so that opening a FIFO with no writer returns at once and is refused below.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileError("cannot read", file, errno);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0) throw FileError("cannot read", file, errno);
  if (!S_ISREG(info.st_mode)) throw FileError("cannot read", file, KindOf(info.st_mode));
  const std::string tooLarge = "it holds more than the " + SizeText(maxBytes) + " an input may";
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    throw FileError("cannot read", file, tooLarge);
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("cannot read", file, errno);
    if (n == 0) return bytes;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      throw FileError("cannot read", file, tooLarge);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

void CheckReplaceable(const std::filesystem::path& file) {
  struct stat info {};
  ReplaceableTarget(file, WriteTarget(file), info);
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  FileSet set;
  set.Stage(file, bytes);
  set.Commit();
}

FileSet::~FileSet() {
  for (const Staged& staged : staged_) unlink(staged.temporary.c_str());
}

void FileSet::Stage(const std::filesystem::path& file, std::string_view bytes) {
  // A name of its own for each write, so two writers of one file never share a temporary.
  static std::atomic<unsigned> writes{0};
  Staged staged{file, WriteTarget(file), {}};
  struct stat existing {};
  bool exists = ReplaceableTarget(file, staged.target, existing);
  staged.temporary = staged.target;
  staged.temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(writes++);
  int fd = open(staged.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError("cannot write", file, errno);
  // The replacement keeps the permissions of the file it replaces.
  if (exists) fchmod(fd, existing.st_mode & 07777);
  // On disk before any rename: a crash must leave the old file or the new one, never an empty one.
  if (!WriteAndClose(fd, bytes)) {
    int error = errno;
    unlink(staged.temporary.c_str());
    throw FileError("cannot write", file, error);
  }
  staged_.push_back(std::move(staged));
}

void FileSet::Commit() {
  std::set<std::filesystem::path> directories;
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const Staged& staged = staged_[i];
    if (rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
      int error = errno;
      std::filesystem::path named = staged.named;
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      throw FileError("cannot write", named, error);
    }
    directories.insert(staged.target.parent_path());
  }
  staged_.clear();
  // The renames themselves on disk; a failure here loses nothing already written.
  for (const std::filesystem::path& directory : directories) {
    int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);
    close(fd);
  }
}

DirectoryLock::DirectoryLock(const std::filesystem::path& directory) {
  fd_ = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw FileError("cannot lock", directory, errno);
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd_);
    throw FileError("cannot lock", directory, error);
  }
}

DirectoryLock::~DirectoryLock() {
  close(fd_);
}

}  // namespace engine
