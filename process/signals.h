// What signals do while the program holds the terminal.
//
// SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe that has gone, or past a file-size
// limit, fails as a step (EPIPE, EFBIG) instead of ending the program. Every other signal whose
// default action ends the process gives the terminal back first and then ends it as that signal
// would (its default action, so a parent sees the signal):
// - asynchronous ones (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, the real-time signals
//   and the like) are only noted here; the key reader, which wakes at least every 200 ms, then
//   restores the terminal in the ordinary way and ends the program. A second one before that ends
//   it from the handler at once, as a crash signal does;
// - crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) restore the terminal
//   from the handler with async-signal-safe calls only: the terminal modes saved at the start and
//   bytes prepared beforehand (ordinary colours, the cursor shown on the last row), a short report
//   on standard error, and the named temporary file of a save in progress removed.
// Every end from a handler, the second asynchronous signal's as a crash's, also kills (SIGKILL) the
// process group of a child that is running, so that no print spooler outlives the program.
// SIGWINCH is noted for the terminal to take in its new size.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string_view>

namespace korvale {

// Installs the handlers; called before the terminal is taken over.
void InstallTerminalSignals();

// The terminal has been taken over: fd and its modes from before, for a crash to restore.
void TerminalTaken(int fd, const termios& modes);
// The bytes that give the terminal its ordinary look back; may be replaced at any time (a resize
// moves the last row).
void SetRestorationBytes(std::string_view bytes);
// The terminal has been restored in the ordinary way: a crash has nothing more to restore.
void TerminalGivenBack();

// The asynchronous terminating signal that has come, or 0.
int PendingTermination();

// Ends the process as the signal does by default.
[[noreturn]] void EndAsSignalled(int signal_number);

// True once after each change of the terminal's size.
bool TakeResize();

// A named temporary file that a crash removes: at most one at a time, from a save in progress.
// The name is relative to directory_fd and must outlive the note.
void NoteTemporaryFile(int directory_fd, const char* name);
void ForgetTemporaryFile();

// A child's process group that every end from a handler kills: at most one at a time, the print
// spooler's while a job runs. To be forgotten while the child can still be waited for, so that
// its process id, and so the group's, cannot have been taken by another process meanwhile.
void NoteChildGroup(pid_t group);
void ForgetChildGroup();
// Kills the noted group now (SIGKILL); async-signal-safe, for ends that cannot wait for it.
void KillChildGroup();

}  // namespace korvale
