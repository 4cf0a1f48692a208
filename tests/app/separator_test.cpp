// The window and xtalplan-cli take the decimal separator from the same place. CTest runs this
// under C.UTF-8, under a generated de_DE.UTF-8, and with LANG naming a locale that is not
// generated; XTAL_EXPECTED_SEPARATOR says which separator the C library gives there.
#include <locale.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>
#include <clocale>

#include "decimal_separator.h"
#include "number_text.h"
#include "push_button.h"
#include "results_model.h"
#include "startup.h"
#include "vesk_crystals.h"

using namespace xtal;

class SeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QByteArray lang = qgetenv("LANG");
        if (qgetenv("LC_ALL").isEmpty() && !lang.isEmpty()) {
            // The not-generated case only means something while the locale is missing.
            locale_t loc = newlocale(LC_NUMERIC_MASK, lang.constData(), static_cast<locale_t>(0));
            if (loc) {
                freelocale(loc);
                QSKIP("the locale LANG names is generated here");
            }
        }
    }

    void windowAndCommandLineAgree() {
        const QString expected = qEnvironmentVariable("XTAL_EXPECTED_SEPARATOR");
        QCOMPARE(expected.size(), 1);
        applySystemDecimalSeparator();  // as start-up does
        QCOMPARE(QString(QChar(static_cast<char16_t>(FormatSettings.DecimalSeparator))), expected);

        // The window's own example calculates, with no error box.
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.Edit1->text(), QStringLiteral("36") + expected + QStringLiteral("83333"));
        bool boxSeen = false;
        QTimer::singleShot(200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxSeen = true;
                box->close();
            }
        });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTest::qWait(250);
        QVERIFY(!boxSeen);
        QCOMPARE(form.Edit6->text(), QStringLiteral("431") + expected + QStringLiteral("3"));
        QStringList row;
        for (int c = 0; c < 6; ++c) row << form.model()->index(0, c).data().toString();

        // xtalplan-cli, in the same environment, reads the same text and writes the same row.
        QProcess cli;
        cli.start(QStringLiteral(XTAL_CLI), {form.Edit1->text()});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), QString());
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 row.join(QLatin1Char('\t')) + '\n');
    }
};

QTEST_MAIN(SeparatorTest)
#include "separator_test.moc"
