// The results printout as a PDF file.
#include "results_pdf.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "cups_queue.h"
#include "errors.h"
#include "printer_text.h"
#include "printout.h"
#include "qt_printer.h"

namespace xtal {

namespace {

// The printout's surface over a PDF writer: one document, pages as the layout breaks them.
// Each page is the whole sheet, drawn from the printable area's corner as a queue's pages
// are, so the texts stand where the printer puts them.
class PdfSurface final : public MeasuringSurface {
public:
    PdfSurface(QIODevice& device, const SavedPrintoutPage& page) : writer_(&device), page_(page) {
        writer_.setResolution(page_.dpi);
        writer_.setPageLayout(page_.sheet);
        writer_.setCreator(QStringLiteral("xtalplan"));
    }
    ~PdfSurface() override { Abort(); }

    void BeginDoc() override {
        if (painter_.isActive()) throw EPrinter(kPrintingInProgress);
        writer_.setTitle(QString::fromStdString(Title()));
        if (!painter_.begin(&writer_)) throw EPrinter(kPrinterNotValid);
        // The origin stays at the printable corner across pages: a new page keeps the
        // painter's transformation.
        painter_.translate(page_.printable.topLeft());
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
    int PageWidth() override { return page_.printable.width(); }
    int PageHeight() override { return page_.printable.height(); }
    void TextOut(int x, int y, std::string_view text) override {
        if (!painter_.isActive()) throw EPrinter(kNotPrinting);
        text_.draw(painter_, Font(), brushStyle(), page_.dpi, x, y, text);
    }
    int TextHeight(std::string_view /*text*/) override {
        return text_.lineHeight(Font(), page_.dpi);
    }
    int TextWidth(std::string_view text) override { return text_.width(Font(), page_.dpi, text); }

private:
    QPdfWriter writer_;
    SavedPrintoutPage page_;
    QPainter painter_;
    PrinterText text_;
};

QPageLayout wholeSheet(const QPageLayout& page) {
    return QPageLayout(page.pageSize(), page.orientation(), QMarginsF());
}

}  // namespace

SavedPrintoutPage savedPrintoutPage() {
    QtPrinterSurface& printer = QtPrinterSurface::instance();
    try {
        const QtPrinterSurface::Geometry g = printer.nextJobGeometry();
        return {wholeSheet(printer.printer().pageLayout()), g.dpi, g.printable};
    } catch (const EPrinter&) {
        // Nothing to print on: a PDF needs no printer, so it takes the paper Qt holds.
    }
    const QPageLayout page = printer.printer().pageLayout();
    return {wholeSheet(page), kSavedPrintoutDpi, page.paintRectPixels(kSavedPrintoutDpi)};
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

void writeLayoutPdf(QIODevice& device, const SavedPrintoutPage& page,
                    const std::function<void(MeasuringSurface&)>& layout) {
    PdfSurface pdf(device, page);
    layout(pdf);
}

}  // namespace xtal
