// Helpers for the printing tests: tables to print, reading PDF files back with poppler-utils.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors.h"
#include "printout.h"
#include "results_table.h"

namespace xtal::test {

// A table as the window has it after its set-up, with `rows` data rows appended
// (row r: "r.5", then texts that make each cell recognisable).
// The message of the EPrinter that `f` throws; empty when it throws none.
template <class F>
QString printerError(F&& f) {
    try {
        f();
    } catch (const EPrinter& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

ResultsTable setUpTable(int rows);

// The error box `f` ends in when the window runs it as a handler (runHandler), answered at
// once: its text, caption and icon; seen is false when `f` ends without one.
struct ErrorBoxSeen {
    bool seen = false;
    QString text, title;
    int icon = 0;  // QMessageBox::Icon
};
ErrorBoxSeen errorBoxOf(const std::function<void()>& f);

// Runs `f` with the set-up's real dialog, closing any modal window that comes up meanwhile;
// whether one came up.
bool modalShownDuring(const std::function<void()>& f);

// Whether the widget `name` of a dialog window is offered: shown, or shown once the part of the
// window it is in is opened (the print dialog's options pane opens on "Options >>").
bool offeredIn(const QWidget& window, const char* name);

// Runs "Printer setup" with its real dialog, opens the printer's properties in it and checks
// every name the dialog seam relies on (on a CUPS queue, `queue`, its job options and own
// options too), then cancels both.
struct SetupSeen {
    // One line per name not found, such as "print dialog has no widget 'gbPrintRange'".
    QStringList gaps;
    // What the set-up offered that the printout ignores: "gbPrintRange", "reverse",
    // "leftMargin", "pagesPerSheetButtonGroup", "QCupsJobWidget".
    QStringList offered;
};
SetupSeen seamCheckOfRealSetup(bool queue);

// Makes the PDF file `file` the current printer, as "Print to file" in the set-up does;
// whether the choice was applied.
bool choosePdfFile(const QString& file);

// Whether `message` is the error box's report of a scheduler that cannot be reached: the
// system error with CUPS's status number for it (1282, service unavailable), then on a line of
// its own why: what connecting to the scheduler fails with here and now.
bool isSchedulerUnreachable(const QString& message);

// What connecting to the scheduler that CUPS_SERVER names (a socket file, as the printing tests
// set it) fails with, in the system's words ("No such file or directory", ...). Throws when
// CUPS_SERVER names no socket file, or when the connection succeeds.
QString schedulerConnectError();

// Runs a program to its end (at most `timeoutMs`); its standard output, or an exception
// naming the program and its error output when it cannot run or fails.
QByteArray runTool(const QString& program, const QStringList& args, int timeoutMs = 60000);

// One word as `pdftotext -bbox` reports it, in PDF points from the page's top-left corner.
struct PdfWord {
    int page = 0;  // 1-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::vector<PdfWord> readWords(const QString& pdf);

int pdfPageCount(const QString& pdf);
// The page size in points as pdfinfo reports it for page 1.
QSizeF pdfPageSize(const QString& pdf);
// The font names `pdffonts` lists.
QStringList pdfFontNames(const QString& pdf);
// One page rendered by pdftoppm at `dpi`.
QImage renderPage(const QString& pdf, int page, int dpi);
// The number of dark pixels (any channel below 128) inside `area` (clipped to the image).
int inkIn(const QImage& image, const QRect& area);

// One page rendered by pdftoppm at `dpi` in shades of grey (Format_Grayscale8).
QImage renderGrayPage(const QString& pdf, int page, int dpi);

// A line of ink in a vertical strip of a page: rows with dark pixels (below 128), apart from
// the next line by more than a few blank rows; its first and last dark rows and its leftmost
// dark column.
struct InkLine {
    int top = 0, bottom = 0, left = 0;
};
// The lines of ink between columns x0 and x1 (excluded) of a grey image, top to bottom.
std::vector<InkLine> inkLines(const QImage& gray, int x0, int x1);

// Passes every call through to another surface, pushing this surface's font, background and
// title to it first, and records what the layout asked for. Can be told to throw from the
// nth text it draws.
class TapSurface : public PrinterSurface {
public:
    explicit TapSurface(PrinterSurface& inner) : inner_(inner) {}

    struct Text {
        int page = 0;
        int x = 0, y = 0;
        std::string text;
        PrinterFont font;
        int height = 0;  // the inner surface's TextHeight for it
    };
    std::vector<Text> texts;
    int page = 0;
    int throwAtText = 0;  // 0: never

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    int PageWidth() override { return inner_.PageWidth(); }
    int PageHeight() override { return inner_.PageHeight(); }
    void TextOut(int x, int y, std::string_view text) override;
    int TextHeight(std::string_view text) override;

private:
    void push();
    PrinterSurface& inner_;
};

}  // namespace xtal::test
