#include "storage/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvale {
namespace {

[[noreturn]] void ThrowFileError(const std::string& path, int error) {
  throw FileError(path + ": " + std::strerror(error));
}

mode_t UsualMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowFileError(path_, errno);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::ReadAll() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(path_, errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

ReplacementFile::ReplacementFile(const std::string& path) : path_(path), target_(path) {
  if (path.empty()) ThrowFileError(path_, ENOENT);

  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) ThrowFileError(path_, errno);
    target_ = resolved;
  }

  mode_t mode = 0;
  if (::stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) ThrowFileError(path_, EISDIR);
    if (!S_ISREG(status.st_mode)) {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd_ < 0) ThrowFileError(path_, errno);
      return;
    }
    // The rename would replace a write-protected file; refuse as opening it for writing would.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) ThrowFileError(path_, errno);
    mode = status.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = UsualMode();
  } else {
    ThrowFileError(path_, errno);
  }

  const std::size_t slash = target_.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = target_.substr(directory.size());
  if (name.empty()) ThrowFileError(path_, EISDIR);
  std::string pattern = directory + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) ThrowFileError(path_, errno);
  temporary_ = buffer.data();
  ::fchmod(fd_, mode);  // a file system without permission bits keeps its own
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacementFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ReplacementFile::Commit() {
  if (temporary_.empty()) {
    // A device or pipe: fsync has no meaning for most of them, only the close can fail.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowFileError(path_, errno);
    return;
  }
  if (::fsync(fd_) != 0) ThrowFileError(path_, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowFileError(path_, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowFileError(path_, errno);
  temporary_.clear();

  // Makes the rename itself durable. The new contents are in place already, so a failure here is
  // not reported: the old contents are gone and a retry could not bring them back.
  const std::size_t slash = target_.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
}

}  // namespace korvale
