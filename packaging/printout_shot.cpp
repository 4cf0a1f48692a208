// Prints a sample results table to a PDF file through the program's own printing code, for
// the README's picture of a printed page (packaging/screenshots.sh).
//   xtalplan-printout-shot OUT.pdf LIST.txt CRYSTAL...
//   xtalplan-printout-shot -P QUEUE LIST.txt CRYSTAL...   (on a CUPS queue instead)
// The table gets a row for each CRYSTAL ("Calculate single"), then the rows of the crystal
// list LIST.txt ("Calculate from file"), all with the window's default inputs.
#include <QApplication>
#include <QPrinter>
#include <cstdio>
#include <exception>
#include <string>

#include "crystal_list.h"
#include "errors.h"
#include "freq_plan.h"
#include "number_text.h"
#include "qt_printer.h"
#include "results_table.h"
#include "startup.h"

int main(int argc, char** argv) {
    // On a queue, as "Print results" prints; to a file, at 600 dpi like a 600-dpi queue.
    QString queue;
    if (argc >= 3 && std::string(argv[1]) == "-P") {
        queue = QString::fromLocal8Bit(argv[2]);
        // The queue then stands where the file name would.
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 3) {
        std::fputs("usage: xtalplan-printout-shot OUT.pdf|-P QUEUE LIST.txt [CRYSTAL...]\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    xtal::registerFonts();
    // The picture shows the full stop whatever the locale of the machine taking it.
    xtal::FormatSettings.setDecimalSeparator(U'.');

    try {
        xtal::ResultsTable table;
        xtal::OpenUpStringGrid(table);
        table.RowCount = 1;
        for (int i = 3; i < argc; ++i)
            xtal::calculateSingle(xtal::PlanInput{argv[i], "430", "450", "12", -1}, table);
        const std::string list = argv[2];
        xtal::ListRunState state;
        xtal::runCrystalList(list, xtal::ListRunSettings{}, table, state);

        const QString pdf = QString::fromLocal8Bit(argv[1]);
        xtal::QtPrinterSurface::instance().choosePrinter([&](QPrinter& p) {
            if (!queue.isEmpty()) {
                p.setOutputFormat(QPrinter::NativeFormat);
                p.setPrinterName(queue);
                p.setPageSize(QPageSize(QPageSize::A4));
                return true;
            }
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            p.setResolution(600);
            p.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        xtal::printResults(table, list);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xtalplan-printout-shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
