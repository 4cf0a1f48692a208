// The Qt printing adapter: QPrinter/QPainter behind the printout's surface, and the set-up.
#include "qt_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "app_fonts.h"
#include "cups_queue.h"
#include "errors.h"
#include "print_dialog_seam.h"
#include "printer_text.h"

namespace xtal {

namespace {

QtPrinterSurface* theSurface = nullptr;
PrinterSetupDialogHook setupDialogHook;

void deleteSurface() {
    delete theSurface;
    theSurface = nullptr;
}

// The job options chosen in the set-up's dialog; none for a file.
JobOptions chosenOptions(const QPrinter& printer) {
    return dialogJobOptions(printer).value_or(JobOptions{});
}

// Keeps only the options the printout honours: a page range kept would drop pages from every
// later printout while the re-opened dialog showed "Print all".
void keepPrintoutOptions(const QPrinter& from, QPrinter& to) {
    if (const auto chosen = dialogJobOptions(from)) setDialogJobOptions(to, printoutOptions(*chosen));
}

// The layout's geometry on a queue: its resolution, and the printable area of the chosen
// paper as the queue reports it, turned with the orientation. Landscape pages are the
// portrait sheet turned a quarter counter-clockwise, as CUPS turns them.
QtPrinterSurface::Geometry queueGeometryOf(const QPrinter& printer) {
    const QPageLayout& layout = printer.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const QueueGeometry q =
        queueGeometry(printer.printerName().toStdString(), chosenOptions(printer),
                      static_cast<int>(std::lround(mm.width() * 100)),
                      static_cast<int>(std::lround(mm.height() * 100)));
    QMargins m(q.left, q.top, q.right, q.bottom);  // portrait: left, top, right, bottom
    if (layout.orientation() == QPageLayout::Landscape)
        m = QMargins(m.bottom(), m.left(), m.top(), m.right());
    const QRect sheet =
        QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()).fullRectPixels(q.dpi);
    return {q.dpi, sheet.adjusted(m.left(), m.top(), -m.right(), -m.bottom()), q.media};
}

// Copies what a printer choice consists of. The output format and the printer go first:
// choosing a printer resets the page layout to that printer's default.
void copyPrinterSettings(const QPrinter& from, QPrinter& to) {
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
        // An empty file name would switch the printer back to the native format.
        if (!from.outputFileName().isEmpty()) to.setOutputFileName(from.outputFileName());
    } else {
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
        if (!from.outputFileName().isEmpty()) to.setOutputFileName(from.outputFileName());
    }
    to.setPageLayout(from.pageLayout());
    to.setResolution(from.resolution());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setPageOrder(from.pageOrder());
    to.setPaperSource(from.paperSource());
    to.setFontEmbeddingEnabled(from.fontEmbeddingEnabled());
    to.setPdfVersion(from.pdfVersion());
    keepPrintoutOptions(from, to);
}

// Positions count from the printable area's corner, not the paper's: no full-page mode.
// Print to file works at 600 dpi unless a choice says otherwise.
std::unique_ptr<QPrinter> newPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(false);
    printer->setResolution(600);
    return printer;
}

bool printsToFile(const QPrinter& p) {
    return p.outputFormat() == QPrinter::PdfFormat;
}

}  // namespace

// A job on a queue: the scheduler's job, and the PDF its pages are drawn into until the job
// is handed over.
struct QtPrinterSurface::OpenJob {
    QTemporaryFile pages;
    std::unique_ptr<QueueJob> job;
};

QtPrinterSurface& QtPrinterSurface::instance() {
    if (!theSurface) {
        theSurface = new QtPrinterSurface();
        // Deleted while the application still has its platform: QPrinter talks to it.
        qAddPostRoutine(deleteSurface);
    }
    return *theSurface;
}

QtPrinterSurface::QtPrinterSurface()
    : printer_(newPrinter()),
      painter_(std::make_unique<QPainter>()),
      text_(std::make_unique<PrinterText>()) {
    // The window registers its faces at start-up; a process that prints without that
    // start-up (a test, a benchmark) gets them here.
    registerFonts();
}

QtPrinterSurface::~QtPrinterSurface() {
    // A job still open here is handed over rather than lost.
    Abort();
}

bool QtPrinterSurface::printing() const {
    return painter_->isActive();
}

void QtPrinterSurface::ensureCurrentPrinter() {
    if (printerKnown_) return;
    const QString name = QString::fromStdString(systemDefaultQueue());
    // Without a printer Qt would quietly produce a PDF with no file name, that is nothing.
    if (name.isEmpty()) throw EPrinter(kNoDefaultPrinter);
    if (printer_->outputFormat() != QPrinter::NativeFormat || printer_->printerName() != name) {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(name);
    }
    if (printer_->outputFormat() != QPrinter::NativeFormat || printer_->printerName() != name)
        throw EPrinter(kPrinterNotValid);
    printerKnown_ = true;
    geometry_.reset();
}

const QtPrinterSurface::Geometry& QtPrinterSurface::geometry() {
    if (!geometry_) {
        ensureCurrentPrinter();
        if (printsToFile(*printer_)) {
            geometry_ = Geometry{
                printer_->resolution(), printer_->pageRect(QPrinter::DevicePixel).toRect(), {}};
        } else {
            geometry_ = queueGeometryOf(*printer_);
        }
    }
    return *geometry_;
}

QtPrinterSurface::Geometry QtPrinterSurface::nextJobGeometry() {
    if (!printing()) geometry_.reset();
    return geometry();
}

int QtPrinterSurface::resolution() {
    return geometry().dpi;
}

QRect QtPrinterSurface::printableArea() {
    return geometry().printable;
}

void QtPrinterSurface::BeginDoc() {
    if (printing()) throw EPrinter(kPrintingInProgress);
    ensureCurrentPrinter();
    QPrinter& p = *printer_;
    // The queue, its resolution and paper are asked afresh for every job: they may have
    // changed since the last one.
    geometry_.reset();
    if (!printsToFile(p)) {
        beginQueueJob();
        painter_->setPen(Qt::black);
        return;
    }
    if (p.outputFileName().isEmpty()) throw EPrinter(kPrinterNotValid);
    p.setFullPage(false);
    p.setDocName(QString::fromStdString(Title()));
    geometry();
    if (!painter_->begin(&p)) throw EPrinter(kPrinterNotValid);
    painter_->setPen(Qt::black);
}

void QtPrinterSurface::beginQueueJob() {
    const Geometry& g = geometry();
    JobOptions options = chosenOptions(*printer_);
    const auto has = [&](const char* name) {
        return std::any_of(options.begin(), options.end(),
                           [&](const auto& o) { return o.first == name; });
    };
    // The pages are laid out for this paper's printable area already: CUPS is to put them
    // on the sheet as they are.
    if (!g.media.empty() && !has("media") && !has("PageSize"))
        options.emplace_back("media", g.media);
    options.emplace_back("print-scaling", "none");
    if (printer_->copyCount() > 1) {
        options.emplace_back("copies", std::to_string(printer_->copyCount()));
        options.emplace_back("multiple-document-handling",
                             printer_->collateCopies() ? "separate-documents-collated-copies"
                                                       : "separate-documents-uncollated-copies");
    }
    switch (printer_->duplex()) {
        case QPrinter::DuplexNone:
            options.emplace_back("sides", "one-sided");
            break;
        case QPrinter::DuplexLongSide:
            options.emplace_back("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.emplace_back("sides", "two-sided-short-edge");
            break;
        case QPrinter::DuplexAuto:
            break;
    }

    auto open = std::make_unique<OpenJob>();
    if (!open->pages.open()) throw EPrinter(kPrinterNotValid);
    // Created first, so a queue that takes no jobs is known before anything is drawn.
    open->job = std::make_unique<QueueJob>(printer_->printerName().toStdString(), Title(), options);

    auto page = std::make_unique<QPrinter>(QPrinter::HighResolution);
    page->setOutputFormat(QPrinter::PdfFormat);
    page->setOutputFileName(open->pages.fileName());
    page->setResolution(g.dpi);
    page->setFullPage(true);
    page->setPageLayout(QPageLayout(printer_->pageLayout().pageSize(),
                                    printer_->pageLayout().orientation(), QMarginsF()));
    page->setDocName(QString::fromStdString(Title()));
    if (!painter_->begin(page.get())) throw EPrinter(kPrinterNotValid);  // the job is cancelled
    painter_->translate(g.printable.topLeft());
    queuePage_ = std::move(page);
    queueJob_ = std::move(open);
}

// Ends the drawing and hands the pages to the scheduler. Unless `quietly`, a job the
// scheduler does not take is reported: "Printer is not currently printing", or the system
// error when it cannot be reached.
void QtPrinterSurface::endQueueJob(bool quietly) {
    painter_->end();
    const std::unique_ptr<OpenJob> open = std::move(queueJob_);
    if (!open) return;
    open->pages.close();
    open->job->send(open->pages.fileName().toStdString(), quietly);
}

void QtPrinterSurface::NewPage() {
    if (!printing()) throw EPrinter(kNotPrinting);
    if (queueJob_)
        queuePage_->newPage();
    else
        printer_->newPage();
    // Between pages the window handles the input that is waiting, so it stays responsive
    // during a long printout; a second job or a new choice is refused while this one is open.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void QtPrinterSurface::EndDoc() {
    if (!printing()) throw EPrinter(kNotPrinting);
    if (queueJob_)
        endQueueJob(false);
    else
        painter_->end();
}

void QtPrinterSurface::Abort() noexcept {
    // What was drawn is handed over, as EndDoc would: the program never cancels a job.
    if (!printing()) return;
    if (queueJob_) {
        try {
            endQueueJob(true);
        } catch (...) {
            // Nothing to report with here; the job is gone either way.
        }
    } else {
        painter_->end();
    }
}

int QtPrinterSurface::PageWidth() {
    return geometry().printable.width();
}

int QtPrinterSurface::PageHeight() {
    return geometry().printable.height();
}

void QtPrinterSurface::TextOut(int x, int y, std::string_view text) {
    if (!printing()) throw EPrinter(kNotPrinting);
    text_->draw(*painter_, Font(), brushStyle(), geometry().dpi, x, y, text);
}

int QtPrinterSurface::TextHeight(std::string_view /*text*/) {
    return text_->lineHeight(Font(), geometry().dpi);
}

bool QtPrinterSurface::choosePrinter(const std::function<bool(QPrinter&)>& choose) {
    auto choice = newPrinter();
    copyPrinterSettings(*printer_, *choice);
    if (!choose(*choice)) return false;
    // A choice confirmed while a job is open would change the printer under that job.
    if (printing()) throw EPrinter(kPrintingInProgress);
    choice->setFullPage(false);
    // The printout is always the whole table: no range from the dialog outlives it.
    choice->setPrintRange(QPrinter::AllPages);
    choice->setPageRanges({});
    keepPrintoutOptions(*choice, *choice);
    printer_ = std::move(choice);
    printerKnown_ = true;
    geometry_.reset();
    return true;
}

void QtPrinterSurface::setup(const std::function<bool(QPrinter&)>& choose) {
    ensureCurrentPrinter();
    // The dialog lists the scheduler's queues. Without an answer it would offer a file only,
    // and confirming it would quietly turn every later printout into ~/print.pdf: a queue's
    // user hears of the scheduler now, as "Print results" would tell them.
    const bool onQueue = !printsToFile(*printer_);
    if (onQueue) requireScheduler();
    choosePrinter([&](QPrinter& choice) {
        if (!choose(choice)) return false;
        // A file is the user's choice only while the queues were there to choose from.
        if (onQueue && printsToFile(choice)) requireScheduler();
        return true;
    });
}

void printResults(const ResultsTable& table, const std::string& FilenameX) {
    PrintTheStringList(table, FilenameX, QtPrinterSurface::instance());
}

void printerSetup(QWidget* parent) {
    QtPrinterSurface::instance().setup([parent](QPrinter& choice) {
        if (setupDialogHook) return setupDialogHook(choice, parent);
        // Taken before the dialog exists: making it picks its printer on `choice` again.
        const RememberedChoice remembered(choice);
        QPrintDialog dialog(&choice, parent);
        dialog.setWindowTitle(QStringLiteral("Printer setup"));
        // Printer, paper and orientation only: which pages to print is not the set-up's
        // business, the printout always prints the whole table. (Qt's dialog offers a page
        // range even so; the seam hides it.)
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize);
        bool propertiesConfirmed = false;
        {
            const SetupDialogSeam seam(dialog, remembered);
            if (dialog.exec() != QDialog::Accepted) return false;
            propertiesConfirmed = seam.propertiesConfirmed();
        }
        // Properties never confirmed for this printer could not have been changed, but Qt
        // writes its defaults for them on OK: the remembered ones hold.
        if (!propertiesConfirmed && remembered.sameDestination(choice)) {
            choice.setPageLayout(remembered.page);
            if (remembered.options) setDialogJobOptions(choice, *remembered.options);
        }
        // A file has no resolution of its own: print to file is laid out at 600 dpi.
        if (choice.outputFormat() == QPrinter::PdfFormat) choice.setResolution(600);
        return true;
    });
}

void setPrinterSetupDialogHook(PrinterSetupDialogHook hook) {
    setupDialogHook = std::move(hook);
}

}  // namespace xtal
