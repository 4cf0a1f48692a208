// The Qt printing adapter: QPrinter/QPainter behind the printout's surface, and the set-up.
#include "qt_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "errors.h"

namespace xtal {

namespace {

constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
constexpr const char* kPrinterNotValid = "Printer selected is not valid";
constexpr const char* kPrintingInProgress = "Printing in progress";
constexpr const char* kNotPrinting = "Printer is not currently printing";

// Qt's CUPS engine keeps the job options chosen in its dialog (pages per sheet, banners, ...)
// under this private engine key; carried over so a re-opened dialog shows them again.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QtPrinterSurface* theSurface = nullptr;
PrinterSetupDialogHook setupDialogHook;

void deleteSurface() {
    delete theSurface;
    theSurface = nullptr;
}

// Wine's Tahoma lies in a folder fontconfig does not scan; the window registers it at
// start-up, and this does the same for a process that prints without that start-up.
void makeTahomaAvailable() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

// The system's default printer, when it is one of the system's printers.
QString systemDefaultPrinter() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name)) return {};
    return name;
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
    const QVariant cupsOptions = from.printEngine()->property(kCupsOptionsKey);
    if (cupsOptions.isValid()) to.printEngine()->setProperty(kCupsOptionsKey, cupsOptions);
}

// Points to device pixels, rounded to the nearest pixel with halves away from zero.
int pointsToPixels(int points, int dpi) {
    const long long num = static_cast<long long>(points) * dpi;
    const long long px = num >= 0 ? (2 * num + 72) / 144 : -((-2 * num + 72) / 144);
    return static_cast<int>(px);
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Positions count from the printable area's corner, not the paper's: no full-page mode.
std::unique_ptr<QPrinter> newPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(false);
    return printer;
}

}  // namespace

// The QFont for the surface's font at the printer's resolution, rebuilt only when either
// changes: a long table draws tens of thousands of texts in a handful of fonts.
struct QtPrinterSurface::FontCache {
    PrinterFont key;
    int dpi = 0;
    bool valid = false;
    QFont font;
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
      fontCache_(std::make_unique<FontCache>()) {
    makeTahomaAvailable();
}

QtPrinterSurface::~QtPrinterSurface() {
    // A job still open here is handed over rather than lost.
    if (painter_ && painter_->isActive()) painter_->end();
}

bool QtPrinterSurface::printing() const {
    return painter_->isActive();
}

void QtPrinterSurface::ensureCurrentPrinter() {
    if (printerKnown_) return;
    const QString name = systemDefaultPrinter();
    // Without a printer Qt would quietly produce a PDF with no file name, that is nothing.
    if (name.isEmpty()) throw EPrinter(kNoDefaultPrinter);
    if (printer_->outputFormat() != QPrinter::NativeFormat || printer_->printerName() != name) {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(name);
    }
    if (printer_->outputFormat() != QPrinter::NativeFormat || printer_->printerName() != name)
        throw EPrinter(kPrinterNotValid);
    printerKnown_ = true;
}

void QtPrinterSurface::BeginDoc() {
    if (printing()) throw EPrinter(kPrintingInProgress);
    ensureCurrentPrinter();
    QPrinter& p = *printer_;
    if (p.outputFormat() == QPrinter::PdfFormat) {
        if (p.outputFileName().isEmpty()) throw EPrinter(kPrinterNotValid);
    } else if (!p.isValid() || QPrinterInfo::printerInfo(p.printerName()).isNull()) {
        // The chosen printer has left the system since it was chosen.
        throw EPrinter(kPrinterNotValid);
    }
    p.setFullPage(false);
    p.setDocName(QString::fromStdString(Title()));
    if (!painter_->begin(&p)) throw EPrinter(kPrinterNotValid);
    painter_->setPen(Qt::black);
}

void QtPrinterSurface::NewPage() {
    if (!printing()) throw EPrinter(kNotPrinting);
    printer_->newPage();
    // Between pages the window handles the input that is waiting, so it stays responsive
    // during a long printout; a second job or a new choice is refused while this one is open.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void QtPrinterSurface::EndDoc() {
    if (!printing()) throw EPrinter(kNotPrinting);
    painter_->end();
}

void QtPrinterSurface::Abort() noexcept {
    // What was drawn is handed over, as EndDoc would: the program never cancels a job.
    if (printing()) painter_->end();
}

int QtPrinterSurface::PageWidth() {
    return printer_->width();
}

int QtPrinterSurface::PageHeight() {
    return printer_->height();
}

const QFont& QtPrinterSurface::currentFont() {
    const int dpi = printer_->logicalDpiY();
    FontCache& c = *fontCache_;
    if (!c.valid || c.dpi != dpi || !(c.key == Font())) {
        const PrinterFont& f = Font();
        QFont q(QString::fromStdString(f.Name));
        q.setPixelSize(std::max(1, std::abs(pointsToPixels(f.Size, dpi))));
        q.setBold(f.Style.Bold);
        q.setItalic(f.Style.Italic);
        q.setUnderline(f.Style.Underline);
        c.key = f;
        c.dpi = dpi;
        c.font = q;
        c.valid = true;
    }
    return c.font;
}

void QtPrinterSurface::TextOut(int x, int y, std::string_view text) {
    if (!printing()) throw EPrinter(kNotPrinting);
    const QString s = toQString(text);
    QPainter& p = *painter_;
    p.save();
    p.setFont(currentFont());
    p.translate(x, y);
    // Orientation is counter-clockwise; the painter turns clockwise for positive angles.
    if (Font().Orientation != 0) p.rotate(-Font().Orientation / 10.0);
    const QFontMetrics fm = p.fontMetrics();
    if (brushStyle() == BrushStyle::bsSolid && !s.isEmpty())
        p.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), Qt::white);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, fm.ascent()), s);
    p.restore();
}

int QtPrinterSurface::TextHeight(std::string_view /*text*/) {
    // One line's height in the font: the same for every text, the empty one included.
    return QFontMetrics(currentFont(), printer_.get()).height();
}

bool QtPrinterSurface::choosePrinter(const std::function<bool(QPrinter&)>& choose) {
    auto choice = newPrinter();
    copyPrinterSettings(*printer_, *choice);
    if (!choose(*choice)) return false;
    // A choice confirmed while a job is open would change the printer under that job.
    if (printing()) throw EPrinter(kPrintingInProgress);
    choice->setFullPage(false);
    printer_ = std::move(choice);
    printerKnown_ = true;
    return true;
}

void QtPrinterSurface::setup(const std::function<bool(QPrinter&)>& choose) {
    ensureCurrentPrinter();
    choosePrinter(choose);
}

void printResults(const ResultsTable& table, const std::string& FilenameX) {
    PrintTheStringList(table, FilenameX, QtPrinterSurface::instance());
}

void printerSetup(QWidget* parent) {
    QtPrinterSurface::instance().setup([parent](QPrinter& choice) {
        if (setupDialogHook) return setupDialogHook(choice, parent);
        QPrintDialog dialog(&choice, parent);
        dialog.setWindowTitle(QStringLiteral("Printer setup"));
        // Printer, paper and orientation only: which pages to print is not the set-up's
        // business, the printout always prints the whole table.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    });
}

void setPrinterSetupDialogHook(PrinterSetupDialogHook hook) {
    setupDialogHook = std::move(hook);
}

}  // namespace xtal
