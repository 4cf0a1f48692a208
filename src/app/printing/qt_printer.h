// The Qt printing adapter: the process-wide printer and its drawing surface, "Print results"
// and "Printer setup".
#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printout.h"
#include "results_table.h"

class QPainter;
class QPrinter;
class QPaintDevice;
class QWidget;

namespace xtal {

class PrinterText;

// The one printer of the process with its drawing surface, over QPrinter and QPainter.
// Positions are device pixels of the printable area (the painter's origin is the printable
// area's top-left corner); font sizes are points, turned into pixels by the printer's
// resolution. The current printer is the last confirmed choice, otherwise the system's
// default printer, looked up when a job or the set-up first needs it.
//
// A CUPS queue is asked through libcups for its resolution (the one chosen in the set-up,
// else the queue's default) and for the printable area of the chosen paper; its pages are
// drawn into a PDF at that resolution, on the whole sheet with the origin moved to the
// printable area, and handed to the scheduler as a job of its own, so that a refused or
// failed job is reported rather than lost. Print to file draws straight into the file, at
// the resolution of the choice (600 dpi from the set-up).
class QtPrinterSurface final : public PrinterSurface {
public:
    // Made at first use; needs a QGuiApplication, and goes away with it.
    static QtPrinterSurface& instance();

    ~QtPrinterSurface() override;

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    int PageWidth() override;
    int PageHeight() override;
    void TextOut(int x, int y, std::string_view text) override;
    int TextHeight(std::string_view text) override;

    // Whether a job is open (from BeginDoc to EndDoc or Abort).
    bool printing() const;

    // The current printer as it stands (settings only; for showing and for tests).
    const QPrinter& printer() const { return *printer_; }

    // The device units per inch the layout works in: the open job's, otherwise the current
    // printer's as it now reports it. Throws EPrinter as BeginDoc does.
    int resolution();
    // The printable area on the sheet, in those units: its top-left corner is the layout's
    // origin, its size PageWidth x PageHeight.
    QRect printableArea();

    // Makes a new printer choice: `choose` gets a printer holding the current settings and
    // returns whether its changes are to be kept. Kept changes become the current printer
    // for the rest of the run; while a job is open they are refused with "Printing in
    // progress" and nothing changes. Returns whether the choice was applied.
    bool choosePrinter(const std::function<bool(QPrinter&)>& choose);

    // "Printer setup": needs a current printer first (no choice yet and no system default:
    // "There is no default printer currently selected", before anything is shown), then
    // lets `choose` (the dialog) pick from it as choosePrinter does.
    void setup(const std::function<bool(QPrinter&)>& choose);

    // What the layout works with on the current printer.
    struct Geometry {
        int dpi = 600;
        QRect printable;    // on the sheet, device units
        std::string media;  // the queue's name for the paper; empty when it has none
    };
    // What a job begun now would be laid out with: the queue asked afresh, as BeginDoc asks
    // it; while a job is open, that job's. Throws EPrinter as BeginDoc does.
    Geometry nextJobGeometry();

private:
    QtPrinterSurface();
    void ensureCurrentPrinter();
    const Geometry& geometry();
    void beginQueueJob();
    void endQueueJob(bool quietly);

    std::unique_ptr<QPrinter> printer_;    // the current choice
    std::unique_ptr<QPrinter> queuePage_;  // a queue's pages: a PDF at the queue's resolution
    std::unique_ptr<QPainter> painter_;
    bool printerKnown_ = false;         // a choice was confirmed or the default printer was found
    std::optional<Geometry> geometry_;  // the open job's, or the current printer's when asked
    struct OpenJob;
    std::unique_ptr<OpenJob> queueJob_;  // an open job on a queue
    std::unique_ptr<PrinterText> text_;  // the texts' fonts at the job's resolution
};

// The body of "Print results": the whole table as one job on the current printer, at once.
// Throws EPrinter.
void printResults(const ResultsTable& table, const std::string& FilenameX);

// The body of "Printer setup": the modal dialog titled "Printer setup", opened on the current
// printer; confirming it makes its choice current, cancelling changes nothing. Throws
// EPrinter.
void printerSetup(QWidget* parent);

// Stands in for the set-up dialog when set (a test cannot click a native dialog): called with
// the printer to fill in and the dialog's parent, returns true for "confirmed". An empty
// function restores the real dialog.
using PrinterSetupDialogHook = std::function<bool(QPrinter& choice, QWidget* parent)>;
void setPrinterSetupDialogHook(PrinterSetupDialogHook hook);

}  // namespace xtal
