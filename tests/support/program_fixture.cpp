#include "support/program_fixture.h"

#include "app/main_menu.h"

namespace korvale::testing {

void ProgramFixture::Run(Command command) {
  // As the menu leaves it: a run abandoned at a pause must not leave its red to the next one.
  console.SetColour(colours::Ordinary);
  traps.Install(Trap::GeneralTrap);
  RunUnderTrap(program, command);
}

std::string ProgramFixture::RowTrimmed(int row) const {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace korvale::testing
