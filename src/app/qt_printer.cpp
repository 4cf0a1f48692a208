// The Qt printing adapter: QPrinter/QPainter behind the printout's surface, and the set-up.
#include "qt_printer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app_fonts.h"
#include "cups_library.h"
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

// libcups, loaded the first time printing needs it. Where it cannot be loaded this machine
// prints as one without CUPS: there is no default printer, and the user is told so.
const CupsLibrary& cups() {
    if (const CupsLibrary* lib = cupsLibrary()) return *lib;
    throw EPrinter(kNoDefaultPrinter);
}

// Why the scheduler cannot be reached, in the system's words ("Connection refused", "No such
// file or directory", ...); empty when it can be reached after all. libcups loses this reason:
// when no address of the server takes the connection it closes the connection it never opened,
// and the errno of that close ("Bad file descriptor") becomes its message. So each address is
// tried once more here, the way libcups tries them, and the last one's reason is kept.
std::string connectionError() {
    const std::string port = std::to_string(cups().ippPort());
    http_addrlist_t* addresses =
        cups().httpAddrGetList(cups().cupsServer(), AF_UNSPEC, port.c_str());
    // A server name that names no address: libcups has just said why.
    if (!addresses) return cups().cupsLastErrorString() ? cups().cupsLastErrorString() : "";
    int error = 0;
    for (http_addrlist_t* a = addresses; a; a = a->next) {
        const int fd =
            socket(a->addr.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = 0;
        if (connect(fd, &a->addr.addr, static_cast<socklen_t>(cups().httpAddrLength(&a->addr))) !=
            0) {
            error = errno;
            if (error == EINPROGRESS) {
                // libcups has waited its 30 seconds for this server already: one that still
                // does not answer within a few more is reported as not answering.
                pollfd p{fd, POLLOUT, 0};
                socklen_t size = sizeof error;
                if (poll(&p, 1, 5000) != 1 ||
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = ETIMEDOUT;
            }
        }
        close(fd);
        if (error == 0) break;
    }
    cups().httpAddrFreeList(addresses);
    return error == 0 ? std::string() : std::strerror(error);
}

// What a CUPS request left behind when it failed, as the one error box shows a system error:
// the status number, then the scheduler's or the library's own words for it.
[[noreturn]] void throwSystemError() {
    const ipp_status_t status = cups().cupsLastError();
    std::string words = cups().cupsLastErrorString() ? cups().cupsLastErrorString() : "";
    // "Service unavailable" is also libcups' status for a scheduler it could not connect to, and
    // then its words are a leftover of its own clean-up; the real reason replaces them.
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        if (std::string reason = connectionError(); !reason.empty()) words = std::move(reason);
    char head[64];
    std::snprintf(head, sizeof head, "System Error.  Code: %d.", static_cast<int>(status));
    throw EPrinter(std::string(head) + "\n" + words);
}

// Whether the scheduler answers at all: asks it for its default printer. An answer of "none"
// is an answer; anything else (no connection, a broken reply) is a system error.
void requireScheduler() {
    cups().ippDelete(cups().cupsDoRequest(CUPS_HTTP_DEFAULT,
                                          cups().ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    const ipp_status_t status = cups().cupsLastError();
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)
        throwSystemError();
}

// The libcups objects this file holds, each freed with its own function. Only objects libcups
// made are freed, so the library is loaded by then.
struct DestFree {
    void operator()(cups_dest_t* d) const { cupsLibrary()->cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
struct DestInfoFree {
    void operator()(cups_dinfo_t* d) const { cupsLibrary()->cupsFreeDestInfo(d); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFree>;

// A set of job options.
struct CupsOptions {
    int count = 0;
    cups_option_t* options = nullptr;
    CupsOptions() = default;
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;
    ~CupsOptions() {
        if (options) cupsLibrary()->cupsFreeOptions(count, options);
    }
    void add(const char* name, const char* value) {
        count = cups().cupsAddOption(name, value, count, &options);
    }
    bool has(const char* name) const {
        return cups().cupsGetOption(name, count, options) != nullptr;
    }
};

// The system's default printer, when it is one of the system's printers; empty when the
// system names none. Throws the system error when the scheduler cannot be asked.
QString systemDefaultPrinter() {
    const Dest dest(cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (dest) return QString::fromUtf8(dest->name);
    // libcups says "no default" also when it could not reach the scheduler at all.
    requireScheduler();
    return {};
}

// The queue by its name: "Printer selected is not valid" when the scheduler no longer has it.
Dest queueNamed(const QString& name) {
    Dest dest(cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr));
    if (dest) return dest;
    requireScheduler();
    throw EPrinter(kPrinterNotValid);
}

// Dots per inch from a resolution text of a PPD ("600dpi", "300x600dpi", "118dpc"): the
// vertical one, by which point sizes become heights. 0 when the text is none of these.
int dpiFromText(const char* text) {
    if (!text) return 0;
    int x = 0, y = 0;
    char unit[8] = {};
    if (std::sscanf(text, "%dx%d%7s", &x, &y, unit) == 3) {
        // both given
    } else if (std::sscanf(text, "%d%7s", &x, unit) == 2) {
        y = x;
    } else {
        return 0;
    }
    if (y <= 0) return 0;
    if (std::strcmp(unit, "dpi") == 0) return y;
    if (std::strcmp(unit, "dpc") == 0 || std::strcmp(unit, "dpcm") == 0)
        return static_cast<int>(std::lround(y * 2.54));
    return 0;
}

// The resolution a job on the queue prints at: the PPD's Resolution as the queue's own
// options and the set-up's choices mark it (its DefaultResolution when nobody chose), else
// the IPP printer-resolution the choices name or the queue's printer-resolution-default.
//
// The PPD calls are deprecated in libcups, but a PPD queue's IPP attributes do not carry its
// resolution: the scheduler reports 300 dpi for every one of them, whatever the PPD says.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int ppdResolution(cups_dest_t* dest, const CupsOptions& chosen) {
    char ppdPath[1024] = {};
    time_t modified = 0;
    int dpi = 0;
    if (cups().cupsGetPPD3(CUPS_HTTP_DEFAULT, dest->name, &modified, ppdPath, sizeof ppdPath) ==
        HTTP_STATUS_OK) {
        if (ppd_file_t* ppd = cups().ppdOpenFile(ppdPath)) {
            cups().ppdMarkDefaults(ppd);
            cups().cupsMarkOptions(ppd, dest->num_options, dest->options);
            cups().cupsMarkOptions(ppd, chosen.count, chosen.options);
            if (const ppd_choice_t* c = cups().ppdFindMarkedChoice(ppd, "Resolution"))
                dpi = dpiFromText(c->choice);
            if (dpi == 0)
                if (const ppd_attr_t* a = cups().ppdFindAttr(ppd, "DefaultResolution", nullptr))
                    dpi = dpiFromText(a->value);
            cups().ppdClose(ppd);
        }
        unlink(ppdPath);
    }
    return dpi;
}
#pragma GCC diagnostic pop

int queueResolution(cups_dest_t* dest, cups_dinfo_t* info, const CupsOptions& chosen) {
    int dpi = ppdResolution(dest, chosen);
    if (dpi > 0) return dpi;
    if (const char* named =
            cups().cupsGetOption("printer-resolution", chosen.count, chosen.options))
        if ((dpi = dpiFromText(named)) > 0) return dpi;
    if (info) {
        if (ipp_attribute_t* a =
                cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            cups().ippGetResolution(a, 0, &y, &units);
            if (y > 0) return units == IPP_RES_PER_CM ? static_cast<int>(std::lround(y * 2.54)) : y;
        }
    }
    return 600;  // a queue that names no resolution at all
}

// The job options chosen in the set-up's dialog (Qt keeps them as name, value, name, ...).
void addChosenOptions(const QPrinter& printer, CupsOptions& to) {
    const QStringList pairs = printer.printEngine()->property(kCupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        to.add(pairs[i].toUtf8().constData(), pairs[i + 1].toUtf8().constData());
}

// Hundredths of a millimetre (CUPS's unit for paper) to device units.
int fromHundredthsMm(int v, int dpi) {
    return static_cast<int>(std::lround(v * static_cast<double>(dpi) / 2540.0));
}

// The layout's geometry on a queue: its resolution, and the printable area of the chosen
// paper as the queue reports it, turned with the orientation. Landscape pages are the
// portrait sheet turned a quarter counter-clockwise, as CUPS turns them.
QtPrinterSurface::Geometry queueGeometry(const QPrinter& printer, const CupsOptions& chosen) {
    const Dest dest = queueNamed(printer.printerName());
    const DestInfo info(cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    QtPrinterSurface::Geometry g;
    g.dpi = queueResolution(dest.get(), info.get(), chosen);

    const QPageLayout& layout = printer.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    QMargins m;  // portrait: left, top, right, bottom
    cups_size_t size{};
    if (info && cups().cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                              static_cast<int>(std::lround(mm.width() * 100)),
                                              static_cast<int>(std::lround(mm.height() * 100)),
                                              CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        m = QMargins(fromHundredthsMm(size.left, g.dpi), fromHundredthsMm(size.top, g.dpi),
                     fromHundredthsMm(size.right, g.dpi), fromHundredthsMm(size.bottom, g.dpi));
        g.media = size.media;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        m = QMargins(m.bottom(), m.left(), m.top(), m.right());
    const QRect sheet =
        QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()).fullRectPixels(g.dpi);
    g.printable = sheet.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    return g;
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

// The QFont for the surface's font at the printer's resolution, rebuilt only when either
// changes: a long table draws tens of thousands of texts in a handful of fonts.
struct QtPrinterSurface::FontCache {
    PrinterFont key;
    int dpi = 0;
    bool valid = false;
    QFont font;
};

// The scheduler's side of a job on a queue: the job it created, and the PDF its pages are
// drawn into until the job is handed over.
struct QtPrinterSurface::QueueJob {
    QByteArray queue;
    QByteArray title;
    int id = 0;
    QTemporaryFile pages;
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
    geometry_.reset();
}

const QtPrinterSurface::Geometry& QtPrinterSurface::geometry() {
    if (!geometry_) {
        ensureCurrentPrinter();
        if (printsToFile(*printer_)) {
            geometry_ = Geometry{
                printer_->resolution(), printer_->pageRect(QPrinter::DevicePixel).toRect(), {}};
        } else {
            CupsOptions chosen;
            addChosenOptions(*printer_, chosen);
            geometry_ = queueGeometry(*printer_, chosen);
        }
    }
    return *geometry_;
}

int QtPrinterSurface::resolution() {
    return geometry().dpi;
}

QRect QtPrinterSurface::printableArea() {
    return geometry().printable;
}

QPaintDevice& QtPrinterSurface::measuringDevice() {
    if (printsToFile(*printer_)) return *printer_;
    // A queue's texts are measured on a PDF at its resolution, as they will be drawn.
    const int dpi = geometry().dpi;
    if (!queuePage_ || queuePage_->resolution() != dpi) {
        queuePage_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        queuePage_->setOutputFormat(QPrinter::PdfFormat);
        queuePage_->setResolution(dpi);
    }
    return *queuePage_;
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
    CupsOptions options;
    addChosenOptions(*printer_, options);
    const Geometry& g = geometry();

    auto job = std::make_unique<QueueJob>();
    job->queue = printer_->printerName().toUtf8();
    job->title = QByteArray::fromStdString(Title());
    if (!job->pages.open()) throw EPrinter(kPrinterNotValid);

    // The pages are laid out for this paper's printable area already: CUPS is to put them
    // on the sheet as they are.
    if (!g.media.empty() && !options.has("media") && !options.has("PageSize"))
        options.add("media", g.media.c_str());
    options.add("print-scaling", "none");
    if (printer_->copyCount() > 1) {
        options.add("copies", QByteArray::number(printer_->copyCount()).constData());
        options.add("multiple-document-handling", printer_->collateCopies()
                                                      ? "separate-documents-collated-copies"
                                                      : "separate-documents-uncollated-copies");
    }
    switch (printer_->duplex()) {
        case QPrinter::DuplexNone:
            options.add("sides", "one-sided");
            break;
        case QPrinter::DuplexLongSide:
            options.add("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.add("sides", "two-sided-short-edge");
            break;
        case QPrinter::DuplexAuto:
            break;
    }

    // Created first, so a queue that takes no jobs is known before anything is drawn.
    job->id = cups().cupsCreateJob(CUPS_HTTP_DEFAULT, job->queue.constData(),
                                   job->title.constData(), options.count, options.options);
    if (job->id == 0) {
        requireScheduler();
        throw EPrinter(kNotPrinting);
    }

    auto page = std::make_unique<QPrinter>(QPrinter::HighResolution);
    page->setOutputFormat(QPrinter::PdfFormat);
    page->setOutputFileName(job->pages.fileName());
    page->setResolution(g.dpi);
    page->setFullPage(true);
    page->setPageLayout(QPageLayout(printer_->pageLayout().pageSize(),
                                    printer_->pageLayout().orientation(), QMarginsF()));
    page->setDocName(QString::fromStdString(Title()));
    if (!painter_->begin(page.get())) {
        cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, job->queue.constData(), job->id, 0);
        throw EPrinter(kPrinterNotValid);
    }
    painter_->translate(g.printable.topLeft());
    queuePage_ = std::move(page);
    queueJob_ = std::move(job);
}

// Ends the drawing and hands the pages to the scheduler. Unless `quietly`, a job the
// scheduler does not take is reported: "Printer is not currently printing", or the system
// error when it cannot be reached.
void QtPrinterSurface::endQueueJob(bool quietly) {
    painter_->end();
    const std::unique_ptr<QueueJob> job = std::move(queueJob_);
    if (!job) return;
    QFile& pdf = job->pages;
    bool sent = pdf.seek(0) && cups().cupsStartDocument(CUPS_HTTP_DEFAULT, job->queue.constData(),
                                                        job->id, job->title.constData(),
                                                        CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    while (sent) {
        const QByteArray chunk = pdf.read(1 << 16);
        if (chunk.isEmpty()) break;
        sent =
            cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(),
                                        static_cast<size_t>(chunk.size())) == HTTP_STATUS_CONTINUE;
    }
    // Finished in any case: the request must be read to its end before the next one.
    const ipp_status_t status =
        cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, job->queue.constData());
    if (sent && status <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
    cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, job->queue.constData(), job->id, 0);
    if (quietly) return;
    requireScheduler();
    throw EPrinter(kNotPrinting);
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

const QFont& QtPrinterSurface::currentFont() {
    const int dpi = geometry().dpi;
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
    const QFont& font = currentFont();
    return QFontMetrics(font, &measuringDevice()).height();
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
    geometry_.reset();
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
        // Confirming chooses; it prints nothing.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
        if (dialog.exec() != QDialog::Accepted) return false;
        // A file has no resolution of its own: print to file is laid out at 600 dpi.
        if (choice.outputFormat() == QPrinter::PdfFormat) choice.setResolution(600);
        return true;
    });
}

void setPrinterSetupDialogHook(PrinterSetupDialogHook hook) {
    setupDialogHook = std::move(hook);
}

}  // namespace xtal
