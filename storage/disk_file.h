// Files of the file system, named exactly as the caller gives them: nothing is added to a name or
// taken from it, and a relative name is taken from the current directory.
//
// Only regular files are read or written: a terminal or other device, a FIFO, a socket or a
// directory is refused at once, and nothing is opened in a way that could block or take a
// controlling terminal. A symbolic link is followed to the file it names, by the rule the kernel
// applies to opens (protected symlinks), in every component of the name and of the links' targets,
// folders as well as the file: a link in a sticky folder that anyone may write (such as /tmp) is
// followed only when it belongs to the user or to the folder's owner; any other is refused.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/failures.h"

namespace korvale {

// A file system step that failed. what() is the name and the reason («NET1: No such file or
// directory», «NET1: not a regular file (a FIFO)»).
class FileError : public StepFailure {
 public:
  using StepFailure::StepFailure;
};

// An open file descriptor, closed when destroyed.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; the result of close (0, or -1 with errno).
  int Close();

 private:
  int fd_ = -1;
};

// Where a name leads once its links are followed: a folder and a name in it.
struct FilePlace {
  Descriptor folder;        // opened as a path only
  std::string folder_path;  // as it was reached, for messages
  std::string name;         // the last component
  bool exists = false;
  struct stat status {};    // of the file itself (never a link) when it exists
};

// Follows the links of a name as described above, one component at a time. Throws FileError: an
// empty name, a missing folder, a link refused or one of a loop.
FilePlace LocateFile(const std::string& path);

// A regular file open for reading; closed when destroyed.
class InputFile {
 public:
  // Throws FileError when the file cannot be opened: an empty name, a missing file, no
  // permission, a link refused, or no regular file.
  explicit InputFile(const std::string& path);

  // Up to size bytes into buffer; 0 at the end of the file. Throws FileError.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  std::string path_;
  Descriptor file_;
};

// The new contents of a regular file, put in place only when complete, keeping what makes the
// file the user's. Until Commit returns the file keeps its old contents; a replacement abandoned
// (an exception, or destruction without Commit) leaves the file and its folder as they were.
//
// - A link is followed to its target (a missing target is created); the link stays.
// - A new file is written without a name (O_TMPFILE) and linked under its name once it is
//   complete and on disk. Where the file system has no unnamed files, it is written under a
//   temporary name beside it (.NAME.save-XXXXXX), removed on every failure and by a crash signal.
// - An existing file is replaced by rename when the new one can be given everything that makes
//   the file the user's: its mode, its owner and its group. The new contents are written in the
//   same way as a new file's, flushed to disk, linked under a temporary name and at once renamed
//   over the old. A save holds a lock on its new contents; a temporary name without the lock was
//   left by a save killed between link and rename, and the next save of the file removes it.
// - Otherwise (a second hard link, an owner or group the user cannot give a file, a folder the
//   user may not write) the file is rewritten in place, and only after a complete copy of its old
//   contents is safe on disk: beside it as NAME.old-XXXXXX where the folder may be written, else
//   in the temporary folder ($TMPDIR, or /tmp) as korvale-NAME.old-XXXXXX, named only once it is
//   whole and on disk. The copy is removed once the file holds the whole of its new contents, on
//   disk; a failure in the middle writes the old contents back from the copy and then removes it.
//   Only a crash while the file is being rewritten, or old contents that cannot be written back,
//   leave the copy (the failure then names it).
class ReplacementFile {
 public:
  // Opens what the save needs. Throws FileError when the file cannot be written: an empty name,
  // a directory, no regular file, a missing or write-protected folder for a new file, a
  // write-protected file, a link refused.
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Appends bytes to the new contents; they reach the disk in Commit.
  void Write(std::string_view bytes);

  // Writes the new contents, flushes them to the disk and puts them in place. Throws FileError
  // (a full disk, a file-size limit), and then the file is as it was.
  void Commit();

 private:
  // The new contents' file, unnamed or under a temporary name; 0 or the errno of the failure.
  int OpenNewContents(mode_t mode);
  void DiscardNewContents();
  // Gives the new contents' file the old file's owner, group and mode; false where the user may
  // not.
  bool TakeOverIdentity();
  void CommitByRename();
  void CommitInPlace();
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void Fail(const std::string& reason) const;

  std::string path_;  // as given, for messages
  FilePlace place_;
  std::string contents_;
  bool in_place_ = false;
  Descriptor file_;               // the new contents' file, or the file itself when in place
  std::string temporary_name_;    // of the new contents' file when it has a name, in the folder
};

}  // namespace korvale
