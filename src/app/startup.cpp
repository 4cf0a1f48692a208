// Start-up and the message loop.
#include "startup.h"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "decimal_separator.h"
#include "vesk_crystals.h"

namespace xtal {

namespace {

// Calls the probe once, after the window's first paint has reached the screen.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(TForm1& form, std::function<void(TForm1&)> then)
        : QObject(&form), form_(form), then_(std::move(then)) {
        form.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Paint) {
            form_.removeEventFilter(this);
            // The paint is flushed to the screen when the event returns.
            QTimer::singleShot(0, &form_, [this] { then_(form_); });
        }
        return false;
    }

private:
    TForm1& form_;
    std::function<void(TForm1&)> then_;
};

}  // namespace

namespace {

// Why a Wayland display cannot be reached, as libwayland looks for it: the socket named by
// WAYLAND_DISPLAY, in XDG_RUNTIME_DIR unless the name is a path.
std::string waylandFailure(const QString& display) {
    QString path = display;
    if (!display.startsWith(QLatin1Char('/'))) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return "XDG_RUNTIME_DIR is not set";
        path = runtime + QLatin1Char('/') + display;
    }
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return name.toStdString() + ": " + std::strerror(ENAMETOOLONG);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    const int connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    if (connected == 0) return name.toStdString() + ": the compositor refused the window";
    return name.toStdString() + ": " + std::strerror(error);
}

}  // namespace

void preferWaylandWhenOnlyOne() {
    // Qt would otherwise try X11 only, and fail with nothing to say about the display there is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
}

std::string displayDescription() {
    // The platforms Qt will try, in its order: QT_QPA_PLATFORM may list several ("wayland;xcb"),
    // each with options after a colon; without it Qt takes its X11 plugin.
    QStringList platforms =
        qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty()) platforms << QStringLiteral("xcb");
    QStringList names;
    for (const QString& entry : platforms) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (platform == QLatin1String("xcb")) {
            const QString display = qEnvironmentVariable("DISPLAY");
            names << (display.isEmpty() ? QStringLiteral("X11 (DISPLAY is not set)")
                                        : QStringLiteral("X11 display %1").arg(display));
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            const QString display =
                qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
            names << QStringLiteral("Wayland display %1 (%2)")
                         .arg(display, QString::fromStdString(waylandFailure(display)));
        } else {
            names << QStringLiteral("platform %1").arg(platform);
        }
    }
    return names.join(QStringLiteral(" or ")).toStdString();
}

namespace {

// While the application object starts, Qt's own messages are held back: when it cannot
// start its platform it reports that with a fatal message (and advice to reinstall) and
// aborts. The program says instead, in one line, which display it could not use, and
// exits with status 1. When Qt does start, the held messages go out as they came.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage>* heldMessages = nullptr;
QtMessageHandler previousHandler = nullptr;

// The libraries under Qt write to standard error themselves (libwayland, for one, says
// "error: XDG_RUNTIME_DIR is invalid or not set in the environment." before Qt finds it
// has no compositor), so standard error itself is held as well: pointed at a file in
// memory while the platform starts, and given back, with what was written, once it has.
class StderrHold {
public:
    StderrHold() {
        std::fflush(stderr);
        const int held = memfd_create("xtalplan-held-stderr", MFD_CLOEXEC);
        if (held < 0) return;
        saved_ = dup(STDERR_FILENO);
        if (saved_ < 0 || dup2(held, STDERR_FILENO) < 0) {
            if (saved_ >= 0) close(saved_);
            saved_ = -1;
            close(held);
            return;
        }
        held_ = held;
    }
    ~StderrHold() { release(true); }
    StderrHold(const StderrHold&) = delete;
    StderrHold& operator=(const StderrHold&) = delete;

    // Standard error back where it was; with `replay`, what was held is written to it.
    void release(bool replay) {
        if (held_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        if (replay) {
            char buffer[4096];
            ssize_t n = 0;
            off_t at = 0;
            while ((n = pread(held_, buffer, sizeof buffer, at)) > 0) {
                at += n;
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(STDERR_FILENO, buffer + done, n - done);
                    if (w <= 0) break;
                    done += w;
                }
            }
        }
        close(held_);
        held_ = saved_ = -1;
    }

private:
    int held_ = -1;
    int saved_ = -1;
};
StderrHold* heldStderr = nullptr;

void holdPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages->append({type, QByteArray(context.category), text});
        return;
    }
    // What the libraries said on the way is left out: the one line below says it all.
    if (heldStderr) heldStderr->release(false);
    const std::string line =
        "xtalplan: cannot open the window on " + displayDescription() +
        "; xtalplan needs a desktop session (xtalplan-cli works without one)\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nothing half-made may run its clean-up now: Qt is in the middle of its start.
    std::_Exit(1);
}

class PlatformGuard {
public:
    PlatformGuard() {
        heldMessages = &held_;
        heldStderr = &stderr_;
        previousHandler = qInstallMessageHandler(holdPlatformMessages);
    }
    ~PlatformGuard() {
        qInstallMessageHandler(previousHandler);
        heldMessages = nullptr;
        heldStderr = nullptr;
        stderr_.release(true);
        for (const HeldMessage& m : held_) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
            qt_message_output(m.type, context, m.text);
        }
    }
    PlatformGuard(const PlatformGuard&) = delete;
    PlatformGuard& operator=(const PlatformGuard&) = delete;

private:
    StderrHold stderr_;
    QList<HeldMessage> held_;
};

// The application object, made under the guard above.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    preferWaylandWhenOnlyOne();
    const PlatformGuard guard;
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int runXtalplan(int& argc, char** argv, const StartOptions& options) {
    // Fontconfig reads its whole configuration (some fifty files) and its caches the first
    // time anything looks up a face, which takes about as long as the application object
    // takes to open the display. The window's first paint needs both, so they run side by
    // side; nothing touches fontconfig before registerFonts. Where the application object
    // cannot start, the process ends without waiting for the thread.
    std::jthread fontConfig([] { FcInit(); });
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    fontConfig.join();
    registerFonts();
    applySystemDecimalSeparator();

    TForm1 form;
    if (options.afterFirstPaint) new FirstPaintWatch(form, options.afterFirstPaint);
    form.show();
    // A launched program's window comes up active, as on any desktop; the set-up runs at
    // that first activation.
    form.activateWindow();
    return app->exec();
}

}  // namespace xtal
