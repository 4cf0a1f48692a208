// The Qt printing adapter: QPrinter/QPainter behind the printout's surface, and the set-up.
#include "qt_printer.h"

#include <cups/ppd.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "app_fonts.h"
#include "cups_queue.h"
#include "errors.h"
#include "printer_text.h"

namespace xtal {

namespace {

// Qt's CUPS engine keeps the job options chosen in its dialog (resolution, pages per sheet,
// ...) under this private engine key; carried over so a re-opened dialog shows them again.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QtPrinterSurface* theSurface = nullptr;
PrinterSetupDialogHook setupDialogHook;

void deleteSurface() {
    delete theSurface;
    theSurface = nullptr;
}

// The job options chosen in the set-up's dialog (Qt keeps them as name, value, name, ...).
JobOptions chosenOptions(const QPrinter& printer) {
    const QStringList pairs = printer.printEngine()->property(kCupsOptionsKey).toStringList();
    JobOptions options;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        options.emplace_back(pairs[i].toStdString(), pairs[i + 1].toStdString());
    return options;
}

QStringList toEngineOptions(const JobOptions& options) {
    QStringList pairs;
    for (const auto& [name, value] : options)
        pairs << QString::fromStdString(name) << QString::fromStdString(value);
    return pairs;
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
    // Only the options the printout honours: a page range kept here would drop pages from
    // every later printout while the re-opened dialog showed "Print all".
    if (from.printEngine()->property(kCupsOptionsKey).isValid())
        to.printEngine()->setProperty(kCupsOptionsKey,
                                      toEngineOptions(printoutOptions(chosenOptions(from))));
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
    if (choice->printEngine()->property(kCupsOptionsKey).isValid())
        choice->printEngine()->setProperty(
            kCupsOptionsKey, toEngineOptions(printoutOptions(chosenOptions(*choice))));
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

namespace {

// The choice the set-up's dialog opens on: the current printer and what was chosen for it in
// this run. Qt's dialog shows the paper and the printer's own options (resolution, ...) as the
// queue's defaults rather than as the printer object holds them, and on OK writes what it
// shows; the view below puts the choice back into the dialog, and what the dialog could not
// have changed back into the printer.
struct RememberedChoice {
    explicit RememberedChoice(const QPrinter& p)
        : format(p.outputFormat()),
          printerName(p.printerName()),
          page(p.pageLayout()),
          options(p.printEngine()->property(kCupsOptionsKey)) {}

    // Whether `p` prints where the remembered choice printed.
    bool sameDestination(const QPrinter& p) const {
        return p.outputFormat() == format &&
               (format == QPrinter::PdfFormat || p.printerName() == printerName);
    }
    QString option(const char* keyword) const {
        const QStringList pairs = options.toStringList();
        QString value;  // a later one of the same name wins
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] == QLatin1String(keyword)) value = pairs[i + 1];
        return value;
    }

    QPrinter::OutputFormat format;
    QString printerName;
    QPageLayout page;
    QVariant options;  // the engine's option pairs, as Qt keeps them
};

// The set-up dialog as this program shows it. It takes out what the printout does not use:
// the page range, the page margins (the printable area is the printer's own, the layout's
// margins are its own figures), the job options (pages per sheet and their order, which Qt
// shows on the page tab, odd or even pages, banners, holding the job) and "Reverse" (the
// printout's pages go out in their order). And it opens the printer's properties on the
// remembered paper, orientation and options. Qt builds the properties afresh for every
// printer picked, so each is trimmed as it is shown.
class SetupDialogView : public QObject {
public:
    SetupDialogView(const QPrintDialog& dialog, const RememberedChoice& remembered)
        : dialog_(dialog), remembered_(remembered) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const bool properties = w->inherits("QPrintPropertiesDialog") && w->parent() == &dialog_;
        if (event->type() == QEvent::Show) {
            trim(w);
            // Once confirmed, the properties hold the user's own choice.
            if (properties && w != confirmed_ && showsRememberedPrinter()) showRemembered(w);
        } else if (event->type() == QEvent::Hide && properties &&
                   static_cast<QDialog*>(w)->result() == QDialog::Accepted) {
            confirmed_ = w;
        }
        return false;
    }

    // Whether the properties of the printer chosen at the end were confirmed (Qt drops them
    // when another printer is picked).
    bool propertiesConfirmed() const { return !confirmed_.isNull(); }

    static void trim(QWidget* w) {
        for (const char* name : {"gbPrintRange", "pagesPerSheetButtonGroup", "reverse"})
            if (auto* widget = w->findChild<QWidget*>(QLatin1String(name))) widget->hide();
        if (auto* margin = w->findChild<QWidget*>(QStringLiteral("leftMargin")))
            if (QWidget* box = margin->parentWidget(); box && box->inherits("QGroupBox"))
                box->hide();
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            for (int i = tabs->count() - 1; i >= 0; --i)
                if (tabs->widget(i) && tabs->widget(i)->inherits("QCupsJobWidget"))
                    tabs->removeTab(i);
        }
    }

private:
    bool showsRememberedPrinter() const {
        const auto* printers = dialog_.findChild<QComboBox*>(QStringLiteral("printers"));
        if (!printers) return false;
        // "Print to File (PDF)" is the list's last entry.
        if (remembered_.format == QPrinter::PdfFormat)
            return printers->currentIndex() == printers->count() - 1;
        return printers->currentText() == remembered_.printerName;
    }

    void showRemembered(QWidget* properties) const {
        if (auto* sizes = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
            // The paper by its name, else one of the same size ("US Letter" is "ANSI A" too).
            const QPageSize& size = remembered_.page.pageSize();
            int same = -1, equivalent = -1;
            for (int i = 0; i < sizes->count() && same < 0; ++i) {
                const QVariant data = sizes->itemData(i);
                const QPageSize item =
                    data.canConvert<QPageSize>() ? data.value<QPageSize>() : QPageSize();
                if (item.isValid() ? item.key() == size.key() : sizes->itemText(i) == size.name())
                    same = i;
                else if (equivalent < 0 && item.isValid() && item.isEquivalentTo(size))
                    equivalent = i;
            }
            if (same >= 0 || equivalent >= 0) sizes->setCurrentIndex(same >= 0 ? same : equivalent);
        }
        const bool landscape = remembered_.page.orientation() == QPageLayout::Landscape;
        if (auto* turn = properties->findChild<QAbstractButton*>(
                landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
            turn && !turn->isChecked())
            turn->click();
        // The printer's own options, each a list of the queue's choices; Qt keeps the option it
        // stands for under a property of the list. The dialog's Cancel goes back to the
        // remembered choice too.
        for (QComboBox* list : properties->findChildren<QComboBox*>()) {
            const QVariant v = list->property("_q_ppd_option");
            // Qt's type name for it is the structure's own ("const ppd_option_s*").
            if (!v.isValid() || (qstrcmp(v.typeName(), "const ppd_option_s*") != 0 &&
                                 qstrcmp(v.typeName(), "const ppd_option_t*") != 0))
                continue;
            const auto* option = *static_cast<const ppd_option_t* const*>(v.constData());
            if (!option) continue;
            const QString value = remembered_.option(option->keyword);
            if (value.isEmpty()) continue;  // the queue's default, which the list shows
            for (int c = 0; c < option->num_choices; ++c) {
                if (value != QLatin1String(option->choices[c].choice)) continue;
                if (const int i = list->findData(c); i >= 0) {
                    list->setCurrentIndex(i);
                    list->setProperty("_q_ppd_originally_selected_choice", c);
                }
                break;
            }
        }
    }

    const QPrintDialog& dialog_;
    const RememberedChoice& remembered_;
    QPointer<QWidget> confirmed_;  // the properties last confirmed, while Qt keeps them
};

}  // namespace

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
        // business, the printout always prints the whole table.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize);
        // Confirming chooses; it prints nothing.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        SetupDialogView view(dialog, remembered);
        qApp->installEventFilter(&view);
        const int result = dialog.exec();
        qApp->removeEventFilter(&view);
        if (result != QDialog::Accepted) return false;
        // Properties never confirmed for this printer could not have been changed, but Qt
        // writes its defaults for them on OK: the remembered ones hold.
        if (!view.propertiesConfirmed() && remembered.sameDestination(choice)) {
            choice.setPageLayout(remembered.page);
            if (remembered.options.isValid())
                choice.printEngine()->setProperty(kCupsOptionsKey, remembered.options);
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
