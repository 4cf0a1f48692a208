// The help window: shows a compiled HTML Help (CHM) file, read with chmlib, in a QTextBrowser.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>

struct chmFile;
class QAction;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace xtal {

// What the /#SYSTEM object of a CHM file says about the book. Empty texts where it is silent.
struct ChmSystemInfo {
    QString contentsFile;   // record 0
    QString defaultTopic;   // record 2
    QString title;          // record 3
    QString defaultWindow;  // record 5
};

// Reads the records of a /#SYSTEM object. A record that runs past the end of the data ends the
// reading; the records before it still count.
ChmSystemInfo parseChmSystem(const QByteArray& data);

// One window definition of the /#WINDOWS object, its texts looked up in /#STRINGS.
struct ChmWindowInfo {
    QString name;
    QString title;
    QString contentsFile;
    QString defaultFile;
    QString homeFile;
};

// The definition named `wanted` (any case), or the first one when `wanted` is empty or absent.
std::optional<ChmWindowInfo> parseChmWindows(const QByteArray& windows, const QByteArray& strings,
                                             const QString& wanted);

// One line of a table of contents: its nesting depth (0 = top), its text and the page it names
// (empty for a heading without a page).
struct ChmContentsEntry {
    int depth = 0;
    QString name;
    QString local;

    bool operator==(const ChmContentsEntry&) const = default;
};

// Reads a sitemap (.hhc) file: nested <UL> lists of <OBJECT type="text/sitemap"> items. Tolerates
// the loose HTML these files are written in (unclosed items, stray list ends, any case).
QList<ChmContentsEntry> parseChmContents(const QString& hhc);

// Turns bytes stored in a CHM into text: a charset the HTML declares, else UTF-8 when the bytes
// are valid UTF-8, else Windows-1252 (what most help authoring tools wrote).
QString decodeChmText(const QByteArray& bytes);

// Read-only access to the objects stored in one CHM file.
class ChmArchive {
public:
    // Objects larger than this are refused: the file comes from outside and its directory may
    // claim any length.
    static constexpr quint64 kMaxObjectSize = 64ull * 1024 * 1024;

    ChmArchive() = default;
    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // Opens a regular, readable file whose structures pass the checks that keep chmlib within
    // bounds; false (and closed) otherwise.
    bool open(const QString& fileName);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The object at `path` (such as "/intro.html"); nullopt for a missing, unreadable or
    // oversized object.
    std::optional<QByteArray> read(const QString& path, quint64 maxSize = kMaxObjectSize) const;
    // Object paths in directory order, at most `limit` of them.
    QStringList objectPaths(int limit) const;

private:
    chmFile* handle_ = nullptr;
    // How far into the compressed space objects may be read (see the container check).
    quint64 compressedLimit_ = 0;
};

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
    bool isFileOpen() const { return archive_.isOpen(); }
    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contentsTree() const { return contentsTree_; }
    // The object path of the page shown, such as "/intro.html"; empty when none is.
    QString currentPage() const;

    // What the help window shows when the file cannot be read.
    static QString cannotOpenText(const QString& chmPath, const QStringList& placesLooked = {});

    // The object a link names, seen from the page `base` (an object path): relative links,
    // "ms-its:" and "mk:@MSITStore:" forms, with the #fragment removed. nullopt when the link
    // leads outside the file.
    static std::optional<QString> objectPathForLink(const QUrl& link, const QString& base);

private:
    QVariant loadObject(int type, const QUrl& name);
    void followLink(const QUrl& link);
    void showCannotOpen();
    void buildContents(const QString& contentsFile);
    void syncContents(const QUrl& source);
    QUrl findDefaultTopic(const ChmSystemInfo& system, const std::optional<ChmWindowInfo>& window);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void replaceBrowser();

    ChmArchive archive_;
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
