// The results printout as a PDF file.
#include "results_pdf.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <memory>

#include "cups_queue.h"
#include "errors.h"
#include "printer_text.h"
#include "printout.h"
#include "qt_printer.h"

namespace xtal {

namespace {

// The printout's surface over a PDF writer: one document, pages as the layout breaks them.
class PdfSurface final : public PrinterSurface {
public:
    PdfSurface(QIODevice& device, const QPageLayout& page) : writer_(&device) {
        writer_.setResolution(kSavedPrintoutDpi);
        writer_.setPageLayout(page);
        writer_.setCreator(QStringLiteral("xtalplan"));
    }
    ~PdfSurface() override { Abort(); }

    void BeginDoc() override {
        if (painter_.isActive()) throw EPrinter(kPrintingInProgress);
        writer_.setTitle(QString::fromStdString(Title()));
        if (!painter_.begin(&writer_)) throw EPrinter(kPrinterNotValid);
        painter_.setPen(Qt::black);
    }
    void NewPage() override {
        if (!painter_.isActive()) throw EPrinter(kNotPrinting);
        writer_.newPage();
    }
    void EndDoc() override {
        if (!painter_.isActive()) throw EPrinter(kNotPrinting);
        painter_.end();
    }
    void Abort() noexcept override {
        if (painter_.isActive()) painter_.end();
    }
    // The paint rectangle inside the margins, as a printer's printable area is.
    int PageWidth() override { return writer_.width(); }
    int PageHeight() override { return writer_.height(); }
    void TextOut(int x, int y, std::string_view text) override {
        if (!painter_.isActive()) throw EPrinter(kNotPrinting);
        text_.draw(painter_, Font(), brushStyle(), kSavedPrintoutDpi, x, y, text);
    }
    int TextHeight(std::string_view /*text*/) override {
        return text_.lineHeight(Font(), kSavedPrintoutDpi);
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
    PrinterText text_;
};

}  // namespace

QPageLayout savedPrintoutPage() {
    QPageLayout page = QtPrinterSurface::instance().printer().pageLayout();
    page.setMode(QPageLayout::StandardMode);  // drawn from the margins' corner, as printed
    return page;
}

void writeResultsPdf(const ResultsTable& table, const std::string& FilenameX, QIODevice& device) {
    // The font and background the printer's surface holds now: the next printout starts
    // from them, and so does this copy of it. The printer's own state stays as it is.
    const PrinterSurface& printer = QtPrinterSurface::instance();
    PdfSurface pdf(device, savedPrintoutPage());
    pdf.Font() = printer.Font();
    pdf.setBrushStyle(printer.brushStyle());
    PrintTheStringList(table, FilenameX, pdf);
}

}  // namespace xtal
