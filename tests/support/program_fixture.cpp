#include "support/program_fixture.h"

#include "app/main_menu.h"

namespace korvale::testing {

void ProgramFixture::Run(Command command) {
  traps.Install(Trap::General);
  RunUnderTrap(program, command);
}

std::string ProgramFixture::RowTrimmed(int row) const {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace korvale::testing
