// Helpers for the printing tests: tables to print, reading PDF files back with poppler-utils.
#include "print_test_support.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "box_answerer.h"
#include "error_box.h"
#include "print_dialog_seam.h"
#include "qt_printer.h"

namespace xtal::test {

// Supplies the printing tests with tables, runs the printing code while its modal windows are
// dealt with, and turns printed PDF files back into words, sizes, fonts and pixels. Modal windows
// block the caller, so the dialog helpers start a polling timer first and act from its slot while
// the call is still running. The PDF readers go through runTool, whose exceptions pass straight to
// the test, and the pixel counters work on images that renderedPage has loaded. TapSurface sits
// between the layout and a real surface and keeps a record of the texts drawn since the last
// BeginDoc.
ResultsTable setUpTable(int rows) {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        // Row 3 reads "3.25", "T3", " N/A ", "R3", " N/A ", "Z3", so a text found in a printout
        // can be traced to its row and column.
        const std::string texts[kColCount] = {n + ".25", "T" + n, " N/A ",
                                              "R" + n,   " N/A ", "Z" + n};
        RowTexts row;
        for (int c = 0; c < kColCount; ++c) row[static_cast<std::size_t>(c)] = texts[c];
        AddRowToStringGrid(t, row);
    }
    return t;
}

ErrorBoxSeen errorBoxOf(const std::function<void()>& f) {
    BoxAnswerer box;
    runHandler(nullptr, f);
    return {box.seen, box.text, box.title, static_cast<int>(box.icon)};
}

bool modalShownDuring(const std::function<void()>& f) {
    // An empty hook lets the real dialog come up. It stays empty afterwards, so a test that needs
    // its own hook must set it again.
    setPrinterSetupDialogHook({});
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    // f blocks while a modal window is open, but that window's own event loop still delivers the
    // timer, which is how the slot gets to close it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    poll.start();
    f();
    // The timer runs on for a moment after f, so a window opened by an event still queued when f
    // returned is seen and closed too.
    QTest::qWait(100);
    return shown;
}

namespace {

// The names of `names` that `window` offers.
QStringList shownIn(const QWidget& window, std::initializer_list<const char*> names) {
    QStringList shown;
    for (const char* name : names)
        if (offeredIn(window, name)) shown << QLatin1String(name);
    return shown;
}

}  // namespace

// Climbs from the widget to its ancestor directly under the window, the pane, and asks whether the
// widget would show if that pane did. A widget in a collapsed pane therefore counts as offered,
// while one hidden inside the pane does not. A direct child of the window has no pane above it, so
// its own hidden flag decides. An unknown name gives false.
bool offeredIn(const QWidget& window, const char* name) {
    const auto* w = window.findChild<QWidget*>(QLatin1String(name));
    if (!w) return false;
    const QWidget* pane = w;
    while (pane->parentWidget() && pane->parentWidget() != &window) pane = pane->parentWidget();
    return pane == w ? !w->isHidden() : w->isVisibleTo(pane);
}

SetupSeen seamCheckOfRealSetup(bool queue) {
    setPrinterSetupDialogHook({});
    SetupSeen seen;
    QStringList& gaps = seen.gaps;
    QPointer<QPrintDialog> dialog;
    // Each timer tick handles one stage and returns early while the window it needs is not there
    // yet, so the steps follow the dialogs however slowly they open.
    enum { waitDialog, waitProperties, waitPropertiesClosed, done } stage = waitDialog;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(20);
    const auto finish = [&] {
        stage = done;
        poll.stop();
        // Queued so that the dialog closes after this slot has returned. The QPointer is null if
        // the dialog has already gone.
        if (dialog) QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (++ticks > 500) {  // 10 s
            gaps << QStringLiteral("the set-up stopped before its printer properties were checked");
            // Closes whichever modal window is on top, which may not be the print dialog, so that
            // printerSetup can return instead of hanging the test.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return finish();
        }
        if (stage == waitDialog) {
            // A modal window of another type casts to null and counts as not there yet; the tick
            // limit ends that wait.
            dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            gaps << missingInDialog(*dialog);
            seen.offered << shownIn(*dialog, {"gbPrintRange", "reverse"});
            if (queue) gaps << missingInQueuePrinter(*dialog->printer());
            // The test's own way in, not the seam's: the button that opens the properties.
            auto* open = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
            if (!open) {
                gaps << QStringLiteral("print dialog has no button 'properties'");
                return finish();
            }
            // Set before the click, because the next ticks arrive while click() is still blocked
            // in the properties' own event loop.
            stage = waitProperties;
            // Clicked from outside this timer's slot: the properties run modally.
            QTimer::singleShot(0, open, [open] { open->click(); });
        } else if (stage == waitProperties && dialog) {
            QWidget* properties = openPropertiesOf(*dialog);
            if (!properties) return;
            gaps << missingInProperties(*properties, queue);
            seen.offered << shownIn(*properties, {"leftMargin", "pagesPerSheetButtonGroup"});
            for (const QTabWidget* tabs : properties->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->inherits("QCupsJobWidget"))
                        seen.offered << QStringLiteral("QCupsJobWidget");
            stage = waitPropertiesClosed;
            // The inner dialog goes first: the print dialog is rejected on a later tick, once
            // openPropertiesOf finds nothing, so the nested event loops end from the inside out.
            QMetaObject::invokeMethod(properties, "reject", Qt::QueuedConnection);
        } else if (stage == waitPropertiesClosed && dialog && !openPropertiesOf(*dialog)) {
            finish();
        }
    });
    poll.start();
    // Blocks until the dialog is closed; all the stages above run inside this call.
    printerSetup(nullptr);
    // Reached without finish() having run when the set-up returned by itself. Gaps already noted
    // say more, so they are left to stand alone.
    if (stage != done && gaps.isEmpty()) gaps << QStringLiteral("the set-up showed no print dialog");
    return seen;
}

bool choosePdfFile(const QString& file) {
    return QtPrinterSurface::instance().choosePrinter([&](QPrinter& p) {
        // Set explicitly so that the output is PDF even when the file name does not end in ".pdf".
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        return true;
    });
}

bool isSchedulerUnreachable(const QString& message) {
    // Exactly two lines are accepted: the fixed status line, then one non-empty line with the
    // reason. Other messages give false before any connection is tried, so the exceptions of
    // schedulerConnectError can arise only for a message of this shape.
    static const QRegularExpression re(QStringLiteral("^System Error\\.  Code: 1282\\.\n[^\n]+$"));
    // The reason must be the connection's own, not a leftover of libcups' clean-up after it.
    return re.match(message).hasMatch() &&
           message.section(QLatin1Char('\n'), 1) == schedulerConnectError();
}

QString schedulerConnectError() {
    const QByteArray server = qgetenv("CUPS_SERVER");
    // Zeroed, so the path copied in below ends in a null byte; the length check refuses a path
    // that would leave no room for it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!server.startsWith('/') ||
        static_cast<std::size_t>(server.size()) >= sizeof address.sun_path)
        throw std::runtime_error("CUPS_SERVER names no socket file: " + server.toStdString());
    std::memcpy(address.sun_path, server.constData(), static_cast<std::size_t>(server.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    close(fd);
    if (rc == 0) throw std::runtime_error("the scheduler at " + server.toStdString() + " answers");
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray runTool(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(program.toStdString() + ": cannot start (is it installed?)");
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to end before p is destroyed.
        p.waitForFinished();
        throw std::runtime_error(program.toStdString() + ": did not finish");
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " " + args.join(' ').toStdString() +
                                 ": failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

std::vector<PdfWord> readWords(const QString& pdf) {
    const QByteArray xml = runTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    std::vector<PdfWord> words;
    QXmlStreamReader r(xml);
    int page = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("page")) {
            // Counted from the page elements, not from the words, so a page without words still
            // moves the number on.
            ++page;
        } else if (r.name() == QLatin1String("word")) {
            // Taken before readElementText, which moves the reader on to the word's end tag.
            const auto a = r.attributes();
            PdfWord w;
            w.page = page;
            w.xMin = a.value("xMin").toDouble();
            w.yMin = a.value("yMin").toDouble();
            w.xMax = a.value("xMax").toDouble();
            w.yMax = a.value("yMax").toDouble();
            w.text = r.readElementText();
            words.push_back(w);
        }
    }
    // The loop also ends on malformed XML, so without this check a truncated list of words would
    // pass for the whole document.
    if (r.hasError())
        throw std::runtime_error("pdftotext output unreadable: " + r.errorString().toStdString());
    return words;
}

namespace {

QString pdfInfoField(const QString& pdf, const QString& field) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    // The colon is part of the match above, so a field is found by its full name: "Pages:   3"
    // gives "3" for "Pages".
    throw std::runtime_error("pdfinfo reports no " + field.toStdString());
}

}  // namespace

int pdfPageCount(const QString& pdf) {
    return pdfInfoField(pdf, QStringLiteral("Pages")).toInt();
}

QSizeF pdfPageSize(const QString& pdf) {
    // "595.276 x 841.89 pts (A4)"
    static const QRegularExpression re(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto m = re.match(pdfInfoField(pdf, QStringLiteral("Page size")));
    if (!m.hasMatch()) throw std::runtime_error("pdfinfo page size unreadable");
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

QStringList pdfFontNames(const QString& pdf) {
    const QString out = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf}));
    QStringList names;
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The first two lines are the column headings and the rule under them. A PDF without fonts
    // leaves nothing after them, and the list is empty.
    for (qsizetype i = 2; i < lines.size(); ++i) names << lines[i].section(' ', 0, 0);
    return names;
}

namespace {

// One page as pdftoppm renders it with `options` (none: in colour), read back.
QImage renderedPage(const QString& pdf, int page, int dpi, const QStringList& options) {
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the output is named exactly prefix.png, with no page number added, which is
    // the name read back below.
    runTool(QStringLiteral("pdftoppm"),
            QStringList{"-r", QString::number(dpi), "-f", QString::number(page), "-l",
                        QString::number(page), "-singlefile", "-png"} +
                options + QStringList{pdf, prefix});
    // A sheet at 600 dpi or more is beyond Qt's default limit for a picture read.
    const int limit = QImageReader::allocationLimit();
    // 0 means no limit. The setting holds for the whole process, so it is put back before the null
    // check can throw.
    QImageReader::setAllocationLimit(0);
    QImage image(prefix + QStringLiteral(".png"));
    QImageReader::setAllocationLimit(limit);
    if (image.isNull()) throw std::runtime_error("pdftoppm wrote no image");
    return image;
}

}  // namespace

QImage renderPage(const QString& pdf, int page, int dpi) {
    return renderedPage(pdf, page, dpi, {}).convertToFormat(QImage::Format_RGB32);
}

QImage renderGrayPage(const QString& pdf, int page, int dpi) {
    return renderedPage(pdf, page, dpi, {"-gray"}).convertToFormat(QImage::Format_Grayscale8);
}

int inkIn(const QImage& image, const QRect& area) {
    // An area wholly outside the image becomes an empty rectangle, whose bottom lies above its
    // top, so the loops do not run and the count is 0.
    const QRect a = area.intersected(image.rect());
    int ink = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qRed(px) < 128 || qGreen(px) < 128 || qBlue(px) < 128) ++ink;
        }
    return ink;
}

std::vector<InkLine> inkLines(const QImage& gray, int x0, int x1) {
    // Rows of one line of text stay closer than this: an underline under its text, the
    // letters of a turned text. The lines of the printout are a quarter of a line apart.
    constexpr int kBlankRowsBetweenLines = 8;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, gray.width());
    std::vector<InkLine> lines;
    int blank = kBlankRowsBetweenLines + 1;
    for (int y = 0; y < gray.height(); ++y) {
        // Read as one byte per pixel, so the image must be Format_Grayscale8, as renderGrayPage
        // returns it.
        const uchar* row = gray.constScanLine(y);
        int left = -1;
        for (int x = x0; x < x1; ++x)
            if (row[x] < 128) {
                left = x;
                break;
            }
        if (left < 0) {
            ++blank;
            continue;
        }
        // Ink on rows 10 to 20 that resumes at row 29 has 8 blank rows between and stays one line;
        // resuming at row 30 makes 9 and starts a new one.
        if (blank > kBlankRowsBetweenLines || lines.empty()) lines.push_back({y, y, left});
        lines.back().bottom = y;
        lines.back().left = std::min(lines.back().left, left);
        blank = 0;
    }
    return lines;
}

// Called before each drawing or measuring call, since the layout may change the font or background
// between texts.
void TapSurface::push() {
    inner_.Font() = Font();
    inner_.setBrushStyle(brushStyle());
    inner_.setTitle(Title());
}

void TapSurface::BeginDoc() {
    push();
    inner_.BeginDoc();
    page = 1;
    // Clearing the record also restarts the count for throwAtText, which therefore applies to each
    // document separately.
    texts.clear();
}

void TapSurface::NewPage() {
    inner_.NewPage();
    ++page;
}

void TapSurface::EndDoc() {
    inner_.EndDoc();
}

void TapSurface::Abort() noexcept {
    inner_.Abort();
}

void TapSurface::TextOut(int x, int y, std::string_view text) {
    push();
    // With throwAtText at 3, two recorded texts make the next one throw before it reaches the
    // inner surface; it is not recorded either.
    if (throwAtText != 0 && static_cast<int>(texts.size()) + 1 == throwAtText)
        throw std::runtime_error("failure while drawing");
    inner_.TextOut(x, y, text);
    texts.push_back({page, x, y, std::string(text), Font(), inner_.TextHeight(text)});
}

int TapSurface::TextHeight(std::string_view text) {
    push();
    return inner_.TextHeight(text);
}

}  // namespace xtal::test
