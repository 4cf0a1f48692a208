// The results printout saved as a PDF file: the pages "Print results" lays out, drawn by Qt's
// PDF writer at 600 dpi on the current printer's paper, with no print scheduler involved.
#pragma once

#include <QPageLayout>
#include <string>

#include "results_table.h"

class QIODevice;

namespace xtal {

// The resolution a saved printout is laid out at, as "Print to File" is.
inline constexpr int kSavedPrintoutDpi = 600;

// The page a saved printout is laid out on: the current printer's paper, orientation and
// margins as Qt holds them. Asks no scheduler, so it works on a machine without one (then
// it is the paper a new printer starts with).
QPageLayout savedPrintoutPage();

// Writes the printout of `table`, under the heading naming `FilenameX`, as a PDF into
// `device` (open for writing): page for page what "Print results" would print now on
// savedPrintoutPage() at kSavedPrintoutDpi, the heading's turn included (the first printout
// of a run draws it upright). Throws EPrinter when the device takes no PDF.
void writeResultsPdf(const ResultsTable& table, const std::string& FilenameX, QIODevice& device);

}  // namespace xtal
