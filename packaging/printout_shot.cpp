// Prints a sample results table to a PDF file through the program's own printing code, for
// the README's picture of a printed page (packaging/screenshots.sh).
//   xtalplan-printout-shot OUT.pdf LIST.txt CRYSTAL...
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
    if (argc < 3) {
        std::fputs("usage: xtalplan-printout-shot OUT.pdf LIST.txt [CRYSTAL...]\n", stderr);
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
