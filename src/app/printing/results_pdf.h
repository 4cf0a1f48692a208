// The results printout saved as a PDF file: the pages "Print results" lays out on the current
// printer, each printable area where that printer's is on the paper.
#pragma once

#include <QPageLayout>
#include <QRect>
#include <functional>
#include <string>

#include "order_sheet_printout.h"
#include "results_table.h"

class QIODevice;

namespace xtal {

// The resolution a saved printout is laid out at when no printer can be asked, as "Print to
// File" is.
inline constexpr int kSavedPrintoutDpi = 600;

// The sheet a saved printout is laid out on, and where on it the layout's origin lies.
struct SavedPrintoutPage {
    QPageLayout sheet;  // paper and orientation, no margins: the whole sheet is the PDF's page
    int dpi = kSavedPrintoutDpi;
    QRect printable;  // the printable area on the sheet, in dots at `dpi`
};

// What "Print results" would lay out on now: the current printer's paper, resolution and
// printable area (a queue's as the scheduler reports them, the default queue's when none was
// chosen). When no printer can be asked (no scheduler, no default queue, the scheduler gone)
// it is the current printer's paper and margins as Qt holds them, at kSavedPrintoutDpi: A4
// on a machine without a scheduler.
SavedPrintoutPage savedPrintoutPage();

// Writes the printout of `table`, under the heading naming `FilenameX`, as a PDF into
// `device` (open for writing): page for page what "Print results" would print now on
// savedPrintoutPage(), the same rows on each page at the same places on the paper, the
// heading's turn included (the first printout of a run draws it upright). Throws EPrinter
// when the device takes no PDF.
void writeResultsPdf(const ResultsTable& table, const std::string& FilenameX, QIODevice& device);

// Writes what `layout` draws as a PDF into `device` (open for writing), on `page` (from
// savedPrintoutPage(), asked on the window's thread), each text set as the printout sets it.
// Needs no printer, so it runs on any thread. Throws EPrinter when the device takes no PDF;
// what `layout` throws passes through.
void writeLayoutPdf(QIODevice& device, const SavedPrintoutPage& page,
                    const std::function<void(MeasuringSurface&)>& layout);

}  // namespace xtal
