// The windows the main window's menu opens. This room knows no other window: the program
// beside the rooms (src/app/other_windows.cpp) makes them and wires them to the main window.
#pragma once

class QString;

namespace xtal {

class TForm1;

// "Find crystals...": the form's finder window, made on first use, brought to the front;
// its hand-over goes to TForm1::takeCrystal, whose note on the band goes back to its status
// line.
void openFinderWindow(TForm1& form);

// "Help": the help book of the start folder `startDir`, else the installed one.
void openHelpWindow(const QString& startDir);

// Closes the windows the main window does not own (help), which would keep the program
// running after it.
void closeOwnerlessWindows();

}  // namespace xtal
