// Start-up pieces: the application title rule, the fonts, the decimal separator.
#include "startup.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include "app_title.h"
#include "decimal_separator.h"
#include "number_text.h"

using namespace xtal;

// Checks what the program sets up before its window appears. Qt Test runs the private slots in the
// order they are declared, and the _data slot feeds its rows one by one to the slot of the same
// name. The separator test overwrites the global FormatSettings and does not restore it, so a slot
// added after it starts with that value.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void titleFromProgramFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case with extension") << "CALC.EXE"
                                                   << "Calc";
        QTest::newRow("cut at the first full stop") << "Crystal.Tools.exe"
                                                    << "Crystal";
        QTest::newRow("folder dropped") << "/usr/bin/xtalplan"
                                        << "xtalplan";
        QTest::newRow("first character kept, the rest lower") << "xTALPLAN"
                                                              << "xtalplan";
        // The folder has to go before the cut: cutting first would leave "/opt/v1" and lose PLAN.
        QTest::newRow("full stop in a folder name") << "/opt/v1.2/PLAN"
                                                    << "Plan";
        QTest::newRow("no folder, no extension") << "Vesk"
                                                 << "Vesk";
        QTest::newRow("beyond ASCII") << "/bin/ÄRGER.bin"
                                      << "Ärger";
        // One character but two UTF-16 units in a QString; the pair must come through whole.
        QTest::newRow("first character outside the BMP") << "\U00010428BC"
                                                         << "\U00010428bc";
        // The cut falls at position 0, so nothing is left.
        QTest::newRow("name starts with a full stop") << "/home/x/.hidden"
                                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void titleFromProgramFile() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleFromPath(path), title);
    }

    void runningProgramsTitle() {
        // This test's own program file is app_startup_test.
        QCOMPARE(applicationTitle(), QStringLiteral("app_startup_test"));
    }

    void tahomaIsUsedWhereInstalled() {
        // Skips only when both are missing; with just the Wine file present, registerFonts() has
        // to make the family available.
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) &&
            !QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            QSKIP("no Tahoma on this machine: the window falls back to a sans-serif face");
        registerFonts();
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(13);
        // QFontInfo gives the family actually matched, while f.family() would only echo the
        // request.
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Tahoma"));
    }

    // Run by CTest under LC_ALL=C.UTF-8 and under LC_ALL=de_DE.UTF-8.
    void decimalSeparatorFromLocale() {
        const QByteArray locale = qgetenv("LC_ALL");
        // Any other value, an unset LC_ALL included, expects the full stop.
        const char32_t expected = locale.startsWith("de_DE") ? U',' : U'.';
        // Starts from the wrong separator, so a call that did nothing would fail.
        FormatSettings.setDecimalSeparator(expected == U',' ? U'.' : U',');
        applySystemDecimalSeparator();
        QCOMPARE(static_cast<uint>(FormatSettings.DecimalSeparator), static_cast<uint>(expected));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
