// The processes of a process group that still run, read from /proc.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvale::testing {

// A process that has ended waits as a zombie until its parent reaps it (init, for an orphan, which
// may take a while): it no longer runs and is not counted.
inline std::vector<pid_t> RunningInGroup(pid_t group) {
  std::vector<pid_t> running;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // pid (command) state ppid pgrp ...; the command may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0, process_group = 0;
    if (!(fields >> state >> parent >> process_group)) continue;
    if (process_group == group && state != 'Z' && state != 'X') running.push_back(std::stoi(name));
  }
  return running;
}

}  // namespace korvale::testing
