// Helpers the window tests share: answering a modal box, reading a results-table row,
// starting the main window, writing a fixture file.
#pragma once

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <string>

#include "box_answerer.h"
#include "vesk_crystals.h"

namespace xtal {

// The six texts of row r of the main window's results table.
inline QStringList tableRow(TForm1& f, int r) {
    QStringList texts;
    for (int c = 0; c < 6; ++c) texts << QString::fromStdString(std::string(f.table().cell(c, r)));
    return texts;
}

// A new main window in `form`, shown and active, its first activation's set-up done.
inline TForm1& startActiveForm(std::unique_ptr<TForm1>& form) {
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
    return *form;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace xtal
