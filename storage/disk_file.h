// Files of the file system, named exactly as the caller gives them: nothing is added to a name or
// taken from it, and a relative name is taken from the current directory.
#pragma once

#include <string>
#include <string_view>

#include "shell/traps.h"

namespace korvale {

// A file system step that failed. what() is the name and the system's reason («NET1: No such file
// or directory»).
class FileError : public StepFailure {
 public:
  using StepFailure::StepFailure;
};

// A file open for reading; closed when destroyed.
class InputFile {
 public:
  // Throws FileError when the file cannot be opened (an empty name, a missing file, no permission).
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Every byte from here to the end of the file. Throws FileError (a directory fails here).
  std::string ReadAll();

 private:
  std::string path_;
  int fd_ = -1;
};

// The new contents of a file, written beside it under a temporary name and put in its place only
// when complete: until Commit returns, a file of that name keeps its old contents, and if the
// replacement is abandoned (an exception, or destruction without Commit) the temporary file is
// removed again.
//
// A symbolic link is followed: the file it names is replaced and the link stays. A file replaced
// keeps its permission bits; a new one gets the usual ones (0666 less the umask). A device or pipe
// of that name is written directly, as there is nothing to put in its place.
class ReplacementFile {
 public:
  // Creates the temporary file. Throws FileError when the file could not be written: an empty
  // name, a directory, a missing or write-protected directory, a write-protected file.
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Appends bytes to the new contents. Throws FileError (a full disk).
  void Write(std::string_view bytes);

  // Flushes the new contents to the disk and renames them over the file. Throws FileError, and
  // then the file is as it was.
  void Commit();

 private:
  std::string path_;       // as given, for messages
  std::string target_;     // the file replaced: path_, or the file a symbolic link names
  std::string temporary_;  // empty when writing directly or once committed
  int fd_ = -1;
};

}  // namespace korvale
