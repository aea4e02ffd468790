#include "storage/disk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "process/signals.h"

namespace korvale {
namespace {

constexpr int LINK_LIMIT = 40;  // as the kernel's: more links in a row are a loop

[[noreturn]] void ThrowFileError(const std::string& path, const std::string& reason) {
  throw FileError(path + ": " + reason);
}

[[noreturn]] void ThrowFileError(const std::string& path, int error) { ThrowFileError(path, std::strerror(error)); }

std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISFIFO(mode)               ? "a FIFO"
                     : S_ISSOCK(mode)               ? "a socket"
                                                    : "of an unknown kind";
  return std::string("not a regular file (") + kind + ")";
}

constexpr std::size_t SUFFIX_LENGTH = 6;

// Letters and digits that no other save can guess.
std::string RandomSuffix() {
  static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[SUFFIX_LENGTH] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto seed = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::clock());
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += ALPHABET[byte % (sizeof ALPHABET - 1)];
  return suffix;
}

bool IsSuffix(std::string_view text) {
  return text.size() == SUFFIX_LENGTH && std::all_of(text.begin(), text.end(), [](char ch) {
           return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
         });
}

// The temporary name of a save's new contents.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".save-"; }

// The new contents of a save have their temporary name (.NAME.save-XXXXXX) only for the moment of the
// rename, or throughout where the file system has no unnamed files; the save holds a lock on them
// meanwhile. One that has the name and no lock was left by a save that was killed: it is removed.
void RemoveStaleTemporaries(int folder, const std::string& name) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  const std::string prefix = TemporaryPrefix(name);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view candidate = entry->d_name;
    if (!candidate.starts_with(prefix) || !IsSuffix(candidate.substr(prefix.size()))) continue;
    const Descriptor file(
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) stale.emplace_back(candidate);
  }
  ::closedir(entries);
  for (const std::string& leftover : stale) ::unlinkat(folder, leftover.c_str(), 0);
}

// Creates a file of a fresh name made of prefix and a random suffix in folder; the name is set.
Descriptor CreateUnique(int folder, const std::string& prefix, int flags, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomSuffix();
    const int fd = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return Descriptor(fd);
  }
  return Descriptor();
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::pwrite(fd, bytes.data() + written, bytes.size() - written,
                                 offset + static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) {  // no progress: as good as a device error
      errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(put);
  }
  return true;
}

// Makes the folder's entries durable; a failure is of no consequence to the caller.
void SyncFolder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Where a copy of the old contents goes when the file's own folder may not be written.
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The complete copy of a file's old contents that an in-place rewrite keeps until it is done.
struct SafeCopy {
  Descriptor folder;
  std::string folder_path;
  std::string name;
  Descriptor file;
  off_t size = 0;

  std::string path() const { return Joined(folder_path, name); }
  void Remove() {
    file.Close();
    if (!name.empty()) ::unlinkat(folder.get(), name.c_str(), 0);
    name.clear();
  }
};

// Links an unnamed file (O_TMPFILE) under name in folder; 0 or the errno.
int LinkUnnamed(int fd, int folder, const std::string& name) {
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // Without the privilege that the empty path needs, through the file's entry in /proc.
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, entry.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

// Links an unnamed file under a fresh name made of prefix and a random suffix; 0 or the errno.
int LinkUnnamedUnique(int fd, int folder, const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomSuffix();
    const int error = LinkUnnamed(fd, folder, name);
    if (error != EEXIST) {
      if (error != 0) name.clear();
      return error;
    }
  }
  name.clear();
  return EEXIST;
}

// Copies the file's contents into a new file of folder and flushes both to disk; 0 or an errno.
// The copy has a name only once it is whole (where the file system has unnamed files).
int CopyInto(int source, SafeCopy& copy, const std::string& prefix) {
  copy.name.clear();
  copy.file = Descriptor(::openat(copy.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  const bool unnamed = copy.file.valid();
  if (!unnamed) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    copy.file = CreateUnique(copy.folder.get(), prefix, O_RDWR, 0600, copy.name);
    if (!copy.file.valid()) {
      copy.name.clear();
      return errno;
    }
  }
  std::vector<char> buffer(65536);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(source, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) {
      copy.size = offset;
      break;
    }
    std::size_t written = 0;
    if (!WriteAllAt(copy.file.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)), offset, written))
      return errno;
    offset += got;
  }
  if (::fsync(copy.file.get()) != 0) return errno;
  if (unnamed)
    if (const int error = LinkUnnamedUnique(copy.file.get(), copy.folder.get(), prefix, copy.name)) return error;
  SyncFolder(copy.folder.get());
  return 0;
}

// Refuses a link that a sticky folder anyone may write holds and that belongs neither to the user
// nor to the folder's owner.
void RefuseOthersLink(int folder, const struct stat& link, const std::string& path) {
  struct stat holder {};
  if (::fstat(folder, &holder) != 0) ThrowFileError(path, errno);
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  if (shared && link.st_uid != ::geteuid() && link.st_uid != holder.st_uid)
    ThrowFileError(path, "a link in a shared folder that belongs to someone else");
}

// What the link name in folder (or the link folder itself, for an empty name) points to.
std::string LinkTarget(int folder, const char* name, const std::string& path) {
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
  if (length < 0) ThrowFileError(path, errno);
  if (length == 0 || static_cast<std::size_t>(length) >= target.size()) ThrowFileError(path, ENAMETOOLONG);
  return std::string(target.data(), static_cast<std::size_t>(length));
}

// The folder named folder_path, opened as a path only, reached one component at a time so that
// every link on the way is followed by the rule of the last component's; links counts the links
// followed for the whole name. A component ".." is the parent of the folder reached, as the
// kernel takes it. Throws FileError for path.
Descriptor OpenFolder(const std::string& folder_path, const std::string& path, int& links) {
  std::vector<std::string> ahead;  // the components still to go, the next one last
  const auto push_components = [&](std::string_view text) {
    std::vector<std::string> components;
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find('/', start), text.size());
      if (end > start && text.substr(start, end - start) != ".")
        components.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    ahead.insert(ahead.end(), components.rbegin(), components.rend());
  };
  const auto open_start = [&](std::string_view text) {
    Descriptor start(::open(text.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.valid()) ThrowFileError(path, errno);
    return start;
  };

  Descriptor folder = open_start(folder_path);
  push_components(folder_path);
  while (!ahead.empty()) {
    const std::string component = std::move(ahead.back());
    ahead.pop_back();
    Descriptor next(::openat(folder.get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!next.valid() || ::fstat(next.get(), &status) != 0) ThrowFileError(path, errno);
    if (S_ISDIR(status.st_mode)) {
      folder = std::move(next);
      continue;
    }
    if (!S_ISLNK(status.st_mode)) ThrowFileError(path, ENOTDIR);
    if (++links > LINK_LIMIT) ThrowFileError(path, ELOOP);
    RefuseOthersLink(folder.get(), status, path);
    const std::string target = LinkTarget(next.get(), "", path);
    if (target.starts_with('/')) folder = open_start(target);
    push_components(target);
  }
  return folder;
}

}  // namespace

Descriptor::~Descriptor() { Close(); }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.release();
  }
  return *this;
}

int Descriptor::Close() {
  if (fd_ < 0) return 0;
  return ::close(release());
}

FilePlace LocateFile(const std::string& path) {
  if (path.empty()) ThrowFileError(path, ENOENT);
  std::string current = path;
  int links = 0;
  for (;;) {
    const std::size_t slash = current.rfind('/');
    FilePlace place;
    place.folder_path = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
    place.name = current.substr(slash == std::string::npos ? 0 : slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..") ThrowFileError(path, EISDIR);
    place.folder = OpenFolder(place.folder_path, path, links);

    struct stat status {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ThrowFileError(path, errno);
      return place;
    }
    if (!S_ISLNK(status.st_mode)) {
      place.exists = true;
      place.status = status;
      return place;
    }
    if (++links > LINK_LIMIT) ThrowFileError(path, ELOOP);
    RefuseOthersLink(place.folder.get(), status, path);
    const std::string followed = LinkTarget(place.folder.get(), place.name.c_str(), path);
    current = followed[0] == '/' || slash == std::string::npos ? followed : current.substr(0, slash + 1) + followed;
  }
}

InputFile::InputFile(const std::string& path) : path_(path) {
  const FilePlace place = LocateFile(path);
  if (!place.exists) ThrowFileError(path_, ENOENT);
  if (!S_ISREG(place.status.st_mode)) ThrowFileError(path_, NotRegular(place.status.st_mode));
  // Not blocking and not taking a terminal, in case the name now leads elsewhere.
  file_ = Descriptor(::openat(place.folder.get(), place.name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file_.valid()) ThrowFileError(path_, errno);
  struct stat status {};
  if (::fstat(file_.get(), &status) != 0) ThrowFileError(path_, errno);
  if (!S_ISREG(status.st_mode)) ThrowFileError(path_, NotRegular(status.st_mode));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(file_.get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowFileError(path_, errno);
  }
}

ReplacementFile::ReplacementFile(const std::string& path) : path_(path), place_(LocateFile(path)) {
  RemoveStaleTemporaries(place_.folder.get(), place_.name);
  if (!place_.exists) {
    if (const int error = OpenNewContents(0666)) Fail(error);  // the umask applies
    return;
  }
  const struct stat& old = place_.status;
  if (!S_ISREG(old.st_mode)) Fail(NotRegular(old.st_mode));
  // Replacing would succeed where opening for writing fails; refuse as the open would.
  if (::faccessat(place_.folder.get(), place_.name.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);

  if (old.st_nlink == 1) {
    const int error = OpenNewContents(0600);
    if (error == 0) {
      if (TakeOverIdentity()) return;
      DiscardNewContents();
    } else if (error != EACCES && error != EPERM) {
      Fail(error);
    }
  }

  // Written in place; opened now, so that what cannot be opened fails before anything is written.
  in_place_ = true;
  file_ = Descriptor(::openat(place_.folder.get(), place_.name.c_str(),
                              O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file_.valid()) Fail(errno);
  struct stat status {};
  if (::fstat(file_.get(), &status) != 0) Fail(errno);
  if (!S_ISREG(status.st_mode)) Fail(NotRegular(status.st_mode));
  if (status.st_dev != old.st_dev || status.st_ino != old.st_ino) Fail("changed while it was being saved");
}

ReplacementFile::~ReplacementFile() { DiscardNewContents(); }

[[noreturn]] void ReplacementFile::Fail(int error) const { ThrowFileError(path_, error); }

[[noreturn]] void ReplacementFile::Fail(const std::string& reason) const { ThrowFileError(path_, reason); }

int ReplacementFile::OpenNewContents(mode_t mode) {
  const int folder = place_.folder.get();
  file_ = Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (!file_.valid()) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    // No unnamed files here: a temporary name, noted for a crash signal to remove.
    file_ = CreateUnique(folder, TemporaryPrefix(place_.name), O_WRONLY, mode, temporary_name_);
    if (!file_.valid()) {
      temporary_name_.clear();
      return errno;
    }
    NoteTemporaryFile(folder, temporary_name_.c_str());
  }
  // Held while the new contents may have a temporary name: without it, that name is a leftover.
  ::flock(file_.get(), LOCK_EX);
  return 0;
}

void ReplacementFile::DiscardNewContents() {
  if (in_place_) return;
  file_.Close();
  if (!temporary_name_.empty()) {
    ForgetTemporaryFile();
    ::unlinkat(place_.folder.get(), temporary_name_.c_str(), 0);
    temporary_name_.clear();
  }
}

bool ReplacementFile::TakeOverIdentity() {
  const struct stat& old = place_.status;
  struct stat created {};
  if (::fstat(file_.get(), &created) != 0) return false;
  // The owner first: changing it clears the set-user and set-group bits that the mode then sets.
  if ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) &&
      ::fchown(file_.get(), old.st_uid, old.st_gid) != 0)
    return false;
  ::fchmod(file_.get(), old.st_mode & 07777);  // a file system without permission bits keeps its own
  return true;
}

void ReplacementFile::Write(std::string_view bytes) { contents_.append(bytes); }

void ReplacementFile::Commit() {
  if (in_place_) {
    CommitInPlace();
  } else {
    CommitByRename();
  }
}

void ReplacementFile::CommitByRename() {
  const int folder = place_.folder.get();
  std::size_t written = 0;
  if (!WriteAllAt(file_.get(), contents_, 0, written)) Fail(errno);
  if (::fsync(file_.get()) != 0) Fail(errno);

  if (temporary_name_.empty()) {
    if (!place_.exists) {
      // Named for the first time, complete: no moment shows a part of it.
      if (const int error = LinkUnnamed(file_.get(), folder, place_.name)) Fail(error);
      file_.Close();
      SyncFolder(folder);
      return;
    }
    // An existing name cannot be linked over: a temporary name for the moment of the rename. A
    // kill between the two leaves it, and the next save of the file removes it.
    if (const int error = LinkUnnamedUnique(file_.get(), folder, TemporaryPrefix(place_.name), temporary_name_))
      Fail(error);
    NoteTemporaryFile(folder, temporary_name_.c_str());
  }
  if (::renameat(folder, temporary_name_.c_str(), folder, place_.name.c_str()) != 0) Fail(errno);
  ForgetTemporaryFile();
  temporary_name_.clear();
  file_.Close();  // after the rename: the lock marks the temporary name as in use until then
  // The new contents are in place: a failure to make the rename durable is not reported, since
  // the old contents are gone and a retry could not bring them back.
  SyncFolder(folder);
}

void ReplacementFile::CommitInPlace() {
  // The copy first, beside the file where its folder may be written, else in the temporary folder.
  SafeCopy copy;
  copy.folder = Descriptor(::openat(place_.folder.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  copy.folder_path = place_.folder_path;
  int error = copy.folder.valid() ? CopyInto(file_.get(), copy, place_.name + ".old-") : errno;
  if (error == EACCES || error == EPERM || error == EROFS) {
    copy.Remove();
    copy.folder_path = TemporaryFolder();
    copy.folder = Descriptor(::open(copy.folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    error = copy.folder.valid() ? CopyInto(file_.get(), copy, "korvale-" + place_.name + ".old-") : errno;
  }
  if (error != 0) {
    copy.Remove();
    Fail(error);
  }

  std::size_t written = 0;
  bool done = WriteAllAt(file_.get(), contents_, 0, written);
  if (done) {
    written = contents_.size();
    done = ::ftruncate(file_.get(), static_cast<off_t>(contents_.size())) == 0 && ::fsync(file_.get()) == 0;
  }
  if (done) {
    copy.Remove();
    return;
  }
  error = errno;

  // The old contents back where new ones were written; the rest of the file was not touched.
  std::vector<char> old(static_cast<std::size_t>(std::min<off_t>(copy.size, static_cast<off_t>(written))));
  std::size_t restored = 0;
  const bool back = static_cast<std::size_t>(::pread(copy.file.get(), old.data(), old.size(), 0)) == old.size() &&
                    WriteAllAt(file_.get(), std::string_view(old.data(), old.size()), 0, restored) &&
                    ::ftruncate(file_.get(), copy.size) == 0 && ::fsync(file_.get()) == 0;
  if (!back) Fail(std::string(std::strerror(error)) + "; its old contents are kept in " + copy.path());
  copy.Remove();
  Fail(error);
}

}  // namespace korvale
