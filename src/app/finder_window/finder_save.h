// Saving the finder's tables: the bytes xtalplan-cli writes with --format csv, through a
// temporary file that replaces the chosen one only when it is whole.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

#include "results_pdf.h"
#include "results_save.h"

namespace xtal {

struct FinderAnswer;

enum class FinderTables { Both, Needs, Matches, OrderSheet };

struct FinderSaveOutcome {
    bool cancelled = false;  // `cancel` was set: nothing was written
    QString error;           // why the file could not be written; empty when it was
    int64_t rows = 0;        // the rows written, without the titles
};

// Writes `tables` of `answer` to `path` as CSV: a table is exactly what xtalplan-cli --format
// csv prints for the same inputs (its titles, then its rows), and both tables are the needs
// and then the matches, as the run without a box and the run with it print them one after
// the other. The file is written through QSaveFile: a failed or cancelled save leaves an
// earlier file at `path` as it was. Runs on any thread; `written`, when given, counts the
// bytes written so far.
FinderSaveOutcome saveFinderTables(const FinderAnswer& answer, FinderTables tables,
                                   const QString& path, const std::atomic<bool>& cancel,
                                   std::atomic<int64_t>* written = nullptr);

}  // namespace xtal

namespace xtal {

// Writes the order sheet of `answer` to `path`: CSV exactly as xtalplan-cli --order-sheet
// --format csv prints it, TSV as it prints it with --header, or the PDF order sheet laid out
// on `page` (orderSheetPrintout). Through QSaveFile, as above. Runs on any thread.
FinderSaveOutcome saveOrderSheet(const FinderAnswer& answer, SaveType type,
                                 const SavedPrintoutPage& page, const QString& path);

// The order sheet's pages: the radio's name ("Formulas" for formulas typed), its formulas and
// order notes as the heading, the rows and the summary, the texts written with answer.fs.
OrderSheetPrintout orderSheetPrintout(const FinderAnswer& answer);

}  // namespace xtal
