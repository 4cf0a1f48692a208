// Opens one help book the way the help window does and reads every object in it; used by
// help_damage.py to sort damaged books. Exit status: 0 read (a first page shown), 1 refused.
#include <QString>
#include <QUrl>
#include <cstdio>

#include "help_book.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_open_probe BOOK.chm\n");
        return 2;
    }
    xtal::HelpBook book;
    if (!book.open(QString::fromLocal8Bit(argv[1]))) return 1;
    for (const QString& path : book.archive().objectPaths(20000)) (void)book.read(path);
    return book.read(book.homePage().path(QUrl::FullyDecoded)) ? 0 : 1;
}
