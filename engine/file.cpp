#include "engine/file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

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

// Runs work(i) for each i below `count` at once, each on a thread of its own but the first, and
// returns when all are done. Waits on the disk's journal overlap instead of adding up.
template <class Work>
void AllAtOnce(std::size_t count, Work work) {
#ifdef __EMSCRIPTEN__
  // The page has no threads to give, and its files live in memory.
  for (std::size_t i = 0; i < count; ++i) work(i);
#else
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < count; ++i) {
    try {
      others.emplace_back(work, i);
    } catch (const std::system_error&) {
      // No thread to be had: the work is done here.
      work(i);
    }
  }
  if (count > 0) work(0);
  for (std::thread& other : others) other.join();
#endif
}

// Starts writing the file's dirty pages to the disk without waiting for them: they are on their
// way while the next files are made, before the syncs that wait for them.
void StartWriteback(int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

// Swaps the two names' files; false when the file system can't, or `to` doesn't exist.
bool Exchange(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_EXCHANGE
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
#else
  return false;
#endif
}

void SyncDirectory(const std::filesystem::path& directory) {
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Whether the regular file of `size` bytes already holds exactly these bytes: replacing it would
// change nothing but its time stamps.
bool HoldsExactly(const std::filesystem::path& target, std::uintmax_t size,
                  std::string_view bytes) {
  if (size != bytes.size()) return false;
  int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  char buffer[1 << 16];
  std::size_t same = 0;
  bool equal = true;
  // One byte past the expected end, to see a file that grew meanwhile.
  while (equal) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      equal = n == 0 && same == bytes.size();
      break;
    }
    auto count = static_cast<std::size_t>(n);
    equal = same + count <= bytes.size() && std::memcmp(buffer, bytes.data() + same, count) == 0;
    same += count;
  }
  close(fd);
  return equal;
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
  for (Staged& staged : staged_) {
    if (staged.fd >= 0) close(staged.fd);
    unlink(staged.temporary.c_str());
  }
}

void FileSet::Stage(const std::filesystem::path& file, std::string_view bytes) {
  // A name of its own for each write, so two writers of one file never share a temporary.
  static std::atomic<unsigned> writes{0};
  Staged staged{file, WriteTarget(file), {}, -1};
  struct stat existing {};
  bool exists = ReplaceableTarget(file, staged.target, existing);
  // A file that already holds the bytes is left alone: the set ends the same with or without it,
  // and its old blocks need not be freed.
  if (exists && HoldsExactly(staged.target, static_cast<std::uintmax_t>(existing.st_size), bytes)) {
    return;
  }
  staged.temporary = staged.target;
  staged.temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(writes++);
  int fd = open(staged.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError("cannot write", file, errno);
  // The replacement keeps the permissions of the file it replaces.
  if (exists) fchmod(fd, existing.st_mode & 07777);
  if (!WriteAll(fd, bytes)) {
    int error = errno;
    close(fd);
    unlink(staged.temporary.c_str());
    throw FileError("cannot write", file, error);
  }
  StartWriteback(fd);
  staged.fd = fd;
  staged_.push_back(std::move(staged));
}

void FileSet::SyncAll() {
  // On disk before any rename: a crash must leave the old files or the new ones, never an empty
  // one.
  // The syncs at once, one on this thread and each other on a thread of its own: their waits on
  // the disk's journal overlap instead of adding up, and one thread fewer waits for a processor
  // on a busy machine.
  std::vector<int> errors(staged_.size());
  AllAtOnce(staged_.size(), [&](std::size_t i) {
    int& fd = staged_[i].fd;
    int syncError = fsync(fd) == 0 ? 0 : errno;
    int closeError = close(fd) == 0 ? 0 : errno;
    fd = -1;
    errors[i] = syncError != 0 ? syncError : closeError;
  });
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    if (errors[i] != 0) throw FileError("cannot write", staged_[i].named, errors[i]);
  }
}

void FileSet::Commit() {
  SyncAll();
  // Each new file is swapped with the old one where the file system can, so the old one's
  // blocks are freed below, beside the folder's sync, rather than in the renames one by one. A
  // failed rename leaves the files renamed before it; the destructor removes the temporaries,
  // old or new.
  std::vector<std::filesystem::path> replaced;
  std::set<std::filesystem::path> directories;
  for (const Staged& staged : staged_) {
    if (Exchange(staged.temporary, staged.target)) {
      replaced.push_back(staged.temporary);
    } else if (rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
      throw FileError("cannot write", staged.named, errno);
    }
    directories.insert(staged.target.parent_path());
  }
  staged_.clear();
  // The renames themselves on disk (a failure here loses nothing already written), while the
  // old files go.
  std::vector<std::filesystem::path> folders(directories.begin(), directories.end());
  AllAtOnce(folders.size() + replaced.size(), [&](std::size_t i) {
    if (i < folders.size()) {
      SyncDirectory(folders[i]);
    } else {
      unlink(replaced[i - folders.size()].c_str());
    }
  });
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
