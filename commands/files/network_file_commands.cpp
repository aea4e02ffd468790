#include "commands/files/network_file_commands.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/dialogue.h"
#include "storage/disk_file.h"
#include "storage/network_file.h"
#include "text/code_page_437.h"

namespace korvale {
namespace {

constexpr std::size_t FILE_NAME_LIMIT = 8;

// Asks for a file name until one of at most 8 characters is typed; a longer one clears the screen
// and asks again without a message. Returns the name as typed.
std::string AskFileName(Console& console, std::string_view prompt) {
  for (;;) {
    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintPrompt(console, prompt);
    std::string name = console.ReadLine();
    if (name.size() <= FILE_NAME_LIMIT) return name;
  }
}

// The typed name as the file system takes it: the UTF-8 the user typed, nothing added or removed.
std::string FileSystemName(std::string_view typed) { return Cp437ToUtf8(typed); }

// The load from the opening of the file on, at the print position: "LOADING...", the whole file
// read and checked, the tables replaced, the message with the name as shown, the pause.
void LoadFrom(Program& program, const std::string& path, std::string_view shown_name) {
  Console& console = program.console;
  Network loaded;
  {
    InputFile file(path);
    PrintPrompt(console, "LOADING...");
    loaded = ReadNetworkFile(file);
  }
  // Only a file read and checked to its end reaches the network, so a failed load changes nothing.
  program.network.LoadKeepingShutDownList(loaded);

  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  std::string message = "Information now loaded from file ";
  console.PrintText(message.append(shown_name).append(1, '.'), Ending::LineEnd);
  PressAnyKey(console);
}

}  // namespace

void SaveNetwork(Program& program) {
  program.traps.Install(Trap::SaveFailureTrap);
  Console& console = program.console;

  if (!ConfirmCommand(console, "Save current configuration to disk,",
                      "is that what you want (Y/N)?"))
    return;

  console.ClearScreen();
  if (NoNodesInSystem(program)) return;

  const std::string name = AskFileName(console, "Enter up to an eight character file save name:");
  ReplacementFile file(FileSystemName(name));
  PrintPrompt(console, "SAVING...");
  file.Write(NetworkFileBytes(program.network));
  file.Commit();

  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Information now saved in file " + name + ".", Ending::LineEnd);
  PressAnyKey(console);
}

void LoadNetwork(Program& program) {
  program.traps.Install(Trap::LoadFailureTrap);
  Console& console = program.console;

  if (!ConfirmCommand(console, "Load a 'previously saved' file,",
                      "is that what you want (Y/N)?"))
    return;

  const std::string name = AskFileName(console, "Enter up to an eight character input file name:");
  LoadFrom(program, FileSystemName(name), name);
}

void LoadNetworkAtStart(Program& program, const std::string& path) {
  program.traps.Install(Trap::LoadFailureTrap);
  program.console.ClearScreen();
  program.console.MoveCursor(12, 1);
  LoadFrom(program, path, Utf8ToCp437(path));
}

}  // namespace korvale
