#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The most an input file may hold unless its reader says otherwise: far more than any
// configuration, level file, language file or script needs, far less than a machine's memory.
inline constexpr std::size_t MAX_INPUT_BYTES = std::size_t{64} << 20;

// The whole file as bytes. Throws std::runtime_error naming the file when it can't be read.
std::string ReadFile(const std::filesystem::path& file);

// The whole of a file that comes from outside (configuration, level file, language file,
// script). Read only if it is a regular file (links followed) of at most `maxBytes`, so a FIFO
// or a device fails at once instead of blocking or filling memory. Throws std::runtime_error
// naming the file and the reason.
std::string ReadInputFile(const std::filesystem::path& file,
                          std::size_t maxBytes = MAX_INPUT_BYTES);

// Whether both paths exist and name one file (through links, hard links, "..", ...).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Replaces the file with exactly these bytes, through a temporary file beside it, so a failed
// write never leaves a half-written file in its place. A symbolic link is followed and the file
// it points at replaced; a destination that exists and is not a regular file (a directory, a
// device, a FIFO, a socket) is refused. Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Throws the error WriteFileAtomically gives for a destination it refuses, so that long work
// can fail before it starts.
void CheckReplaceable(const std::filesystem::path& file);

// Files replaced as one set: Stage writes each to a temporary beside its destination and starts
// its way to the disk (a destination that already holds exactly the bytes is left as it is);
// Commit syncs them all at once, then renames each into place and syncs their folders once. A set
// destroyed without Commit, or whose Commit fails before the renames, removes its temporaries and
// leaves every destination as it was. Destinations follow the rules of WriteFileAtomically.
class FileSet {
 public:
  FileSet() = default;
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Throws std::runtime_error naming the file when it can't be written; nothing is replaced.
  void Stage(const std::filesystem::path& file, std::string_view bytes);
  // Syncs every staged file (an error there names the file and replaces nothing), then renames
  // each over its destination, in the order staged. Renames within a directory fail only when
  // the file system does; the error names the file, and the files renamed before it stay.
  void Commit();

 private:
  struct Staged {
    std::filesystem::path named;  // as the caller named it, for messages
    std::filesystem::path target;
    std::filesystem::path temporary;
    // The temporary, open from its write until its sync; -1 once closed.
    int fd = -1;
  };
  // Waits until every temporary is on disk; throws naming the first that isn't.
  void SyncAll();

  std::vector<Staged> staged_;
};

// An exclusive lock on a directory, held while this lives, so that processes replacing files in
// one directory take turns. Waits for a holder to let go. Advisory: it binds only writers that
// take it. Throws std::runtime_error naming the directory when it can't be opened.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace engine
