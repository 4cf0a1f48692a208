// The application title: the program file's name as every message box caption shows it.
#pragma once

#include <QString>

namespace xtal {

// The title for a program file: its name without the folder, cut before the first full
// stop, the first character in upper case and every one after it in lower case
// (CALC.EXE -> "Calc", Crystal.Tools.exe -> "Crystal", /usr/bin/xtalplan -> "Xtalplan").
QString applicationTitleFromPath(const QString& programPath);

// The running program's title, from its own program file; worked out once.
QString applicationTitle();

}  // namespace xtal
