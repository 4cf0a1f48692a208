// Start-up and the message loop.
#include "startup.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>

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

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void registerFonts() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

int runXtalplan(int& argc, char** argv, const StartOptions& options) {
    if (!displayAvailable()) {
        std::fputs(
            "xtalplan: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
            "is set).\nxtalplan needs a desktop session; the headless calculator "
            "xtalplan-cli works without one.\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    registerFonts();
    applySystemDecimalSeparator();

    TForm1 form;
    if (options.afterFirstPaint) new FirstPaintWatch(form, options.afterFirstPaint);
    form.show();
    // A launched program's window comes up active, as on any desktop; the set-up runs at
    // that first activation.
    form.activateWindow();
    return app.exec();
}

}  // namespace xtal
