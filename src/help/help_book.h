// A help book as the help window shows it: the CHM archive with its title, its table of
// contents and the page to open first, all read once when the book is opened.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "chm_archive.h"
#include "chm_records.h"
#include "help_links.h"

namespace xtal {

// One line of the table of contents with its page as a page URL (empty for a heading).
struct HelpContentsItem {
    int depth = 0;
    QString name;
    QUrl page;
};

class HelpBook {
public:
    // Reads the book at `fileName`: its records, its contents and its first page. False (and
    // closed) when the file is no book or none of its pages can be read.
    bool open(const QString& fileName);
    // The same for a book already in memory.
    bool openBytes(QByteArray bytes);
    void close();
    bool isOpen() const { return archive_.isOpen(); }

    // The object at `path`, any case.
    std::optional<QByteArray> read(const QString& path) const { return archive_.read(path); }
    const ChmArchive& archive() const { return archive_; }

    // The title the book gives itself; empty when it gives none.
    QString title() const { return title_; }
    QList<HelpContentsItem> contents() const { return contents_; }
    // The page shown first and by Home.
    QUrl homePage() const { return home_; }

private:
    bool readRecords();
    void readContents(const QString& contentsFile);
    QUrl findDefaultTopic(const ChmSystemInfo& system, const std::optional<ChmWindowInfo>& window);

    ChmArchive archive_;
    QString title_;
    QList<HelpContentsItem> contents_;
    QUrl home_;
};

}  // namespace xtal
