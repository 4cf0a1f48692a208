// The help window: shows a compiled HTML Help (CHM) book, read by src/help, in a QTextBrowser.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "help_book.h"

class QAction;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace xtal {

// The program's help window. One at a time, top-level and without a parent, so that it lives
// beside the main window instead of inside it; it deletes itself when the user closes it.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // Shows the file at its default topic in the help window, creating the window when none is
    // open. Each call reads the file anew. Never shows an error box: when the file cannot be read
    // the window says so, naming `placesLooked` when given (where the book was looked for).
    static void showHelpFile(const QString& chmPath, const QStringList& placesLooked = {});
    // Closes and deletes the help window, if one is open.
    static void closeAll();
    // The open help window, or nullptr.
    static HelpViewer* current();

    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Reads `chmPath` and shows its default topic; on failure shows the cannot-open text.
    void openFile(const QString& chmPath);

    QString fileName() const { return fileName_; }
    bool isFileOpen() const { return book_.isOpen(); }
    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contentsTree() const { return contentsTree_; }
    // The object path of the page shown, such as "/intro.html"; empty when none is.
    QString currentPage() const;

    // What the help window shows when the file cannot be read.
    static QString cannotOpenText(const QString& chmPath, const QStringList& placesLooked = {});

private:
    QVariant loadObject(int type, const QUrl& name);
    void followLink(const QUrl& link);
    void showCannotOpen();
    void buildContents();
    void syncContents(const QUrl& source);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void replaceBrowser();

    HelpBook book_;
    QString fileName_;
    QUrl homeUrl_;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* contentsTree_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QAction* backAction_ = nullptr;
    QAction* forwardAction_ = nullptr;
    QAction* homeAction_ = nullptr;
    bool splitPlaced_ = false;
    QStringList placesLooked_;
};

}  // namespace xtal
