#include "tool/commands/net_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/disk_file.h"
#include "tool/block_output.h"

namespace korvale {
namespace {

const NetCommand* const COMMANDS[] = {&PATHS_COMMAND, &EXPORT_COMMAND, &IMPORT_COMMAND, &DOT_COMMAND, &CHECK_COMMAND};

// The network of a stream's bytes from where it stands, read once: as much as a network file may
// take and one byte beyond, or up to its end-of-file byte, after which nothing is read, so that a
// writer that keeps the stream open after a whole network is not waited for.
Network StreamNetwork(int fd, const std::string& name) {
  try {
    return ParseNetworkStream(ReadAtMost(fd, NETWORK_STREAM_READ, name, END_OF_FILE_BYTE));
  } catch (const InputTextError& error) {
    throw InputError(error.what());
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

const std::span<const NetCommand* const> NET_COMMANDS = COMMANDS;

Network ReadNetwork(const std::string& path) {
  if (path == "-") return StreamNetwork(STDIN_FILENO, InputName(path));
  // What the name leads to, by the kernel's rules, which follow /dev/stdin and /dev/fd/N to the
  // open pipe itself (the program's reader, which follows links by name, cannot).
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
    struct stat standard_input {};
    if (::fstat(STDIN_FILENO, &standard_input) == 0 && SameFile(named, standard_input))
      return StreamNetwork(STDIN_FILENO, path);
    if (S_ISFIFO(named.st_mode)) {
      // A FIFO without a writer yet is waited for, as any reader of one waits.
      const Descriptor pipe(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
      if (!pipe.valid()) throw InputError(path + ": " + std::strerror(errno));
      struct stat opened {};
      if (::fstat(pipe.get(), &opened) == 0 && S_ISFIFO(opened.st_mode)) return StreamNetwork(pipe.get(), path);
    }
  }
  try {
    return ReadNetworkFile(path);
  } catch (const NetworkFileFault&) {
    throw;
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
}

Network LoadedNetwork(const std::string& path) {
  try {
    return ReadNetwork(path);
  } catch (const NetworkFileFault& fault) {
    throw InputError(InputName(path) + ": not a network file: " + fault.what());
  }
}

void WriteOut(std::string_view text) {
  BlockOutput out(STDOUT_FILENO);
  out.Append(text);
  out.Flush();
}

}  // namespace korvale
