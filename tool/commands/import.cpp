// korvale-net import: a network file built from what another network tool or a spreadsheet wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "storage/disk_file.h"
#include "storage/network_file.h"
#include "tool/commands/net_command.h"
#include "tool/exchange_formats.h"
#include "tool/input_text.h"

namespace korvale {
namespace {

std::string InputText(const std::string& path) {
  try {
    return ReadInputText(path);
  } catch (const InputTextError& error) {
    throw InputError(error.what());
  }
}

// The form named by --format, else the one INPUT's ending says where it is read, else json.
const ExchangeFormat& InputFormat(const Arguments& args, const std::string& input) {
  if (args.Has("format")) {
    const ExchangeFormat* named = ExchangeFormatNamed(args.Value("format"));
    if (named == nullptr || named->read == nullptr)
      throw UsageError("--format must be " + ExchangeFormatNames(true) + ", not '" + args.Value("format") + "'");
    return *named;
  }
  const ExchangeFormat* guessed = ExchangeFormatOfFile(input);
  return guessed != nullptr && guessed->read != nullptr ? *guessed : *ExchangeFormatNamed("json");
}

// Refuses an OUTPUT that is an input itself, by any name (a link, another hard link, /dev/stdin
// for «-»): the file, its device and inode, as cp compares them. Writing it would replace the
// input.
void RefuseOutputOverInput(const std::string& input, const std::string& output) {
  struct stat written {}, read {};
  if (output == "-" || ::stat(output.c_str(), &written) != 0) return;
  if ((input == "-" ? ::fstat(STDIN_FILENO, &read) : ::stat(input.c_str(), &read)) != 0) return;
  if (written.st_dev == read.st_dev && written.st_ino == read.st_ino)
    throw InputError((input == "-" ? InputName(input) : "'" + input + "'") + " and '" + output + "' are the same file");
}

// Builds the network file OUTPUT from INPUT, after every check; a refused input writes nothing.
int RunImport(const Arguments& args) {
  if (args.operands.size() != 2) throw UsageError("import needs INPUT OUTPUT");
  const std::string& input = args.operands[0];
  const std::string& output = args.operands[1];
  const ExchangeFormat& format = InputFormat(args, input);
  if (args.Has("nodes") && !format.takes_node_list) throw UsageError("--nodes goes with an edge list (--format csv)");
  RefuseOutputOverInput(input, output);
  if (args.Has("nodes")) RefuseOutputOverInput(args.Value("nodes"), output);

  Network network;
  try {
    const std::string text = InputText(input);
    std::string nodes_text;
    ExchangeInput read{text, InputName(input), std::nullopt};
    if (args.Has("nodes")) {
      nodes_text = InputText(args.Value("nodes"));
      read.nodes = CsvInput{nodes_text, InputName(args.Value("nodes"))};
    }
    network = format.read(read);
  } catch (const ImportRefusal& refusal) {
    throw InputError(refusal.what());
  }

  if (output == "-") {
    WriteOut(NetworkFileBytes(network));
    return 0;
  }
  try {
    WriteNetworkFile(output, network);
  } catch (const FileError& error) {
    throw OutputError(error.what());
  }
  return 0;
}

constexpr OptionRule IMPORT_OPTIONS[] = {{"format", required_argument}, {"nodes", required_argument}};

}  // namespace

const NetCommand IMPORT_COMMAND = {
    "import",
    "import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]",
    "    Builds the network file OUTPUT (as menu command 11 saves one) from INPUT:\n"
    "    INPUT may be - for standard input, OUTPUT - for standard output, and OUTPUT\n"
    "    is never an input itself. The format is json unless --format or INPUT's\n"
    "    ending (.graphml, .xml, .csv) says otherwise. --nodes gives an edge list\n"
    "    the descriptions of its nodes (number,description). Input that is no\n"
    "    network is refused with its place; then nothing is written.\n",
    IMPORT_OPTIONS,
    RunImport,
};

}  // namespace korvale
