// The help window: pages of a help book, read by src/help, shown in a QTextBrowser beside a
// contents tree.
#include "help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace xtal {

namespace {

QPointer<HelpViewer> s_window;

// The browser asks its owner for every page, image and stylesheet instead of the file system.
class ChmBrowser : public QTextBrowser {
public:
    using Loader = std::function<QVariant(int, const QUrl&)>;

    ChmBrowser(Loader loader, QWidget* parent) : QTextBrowser(parent), loader_(std::move(loader)) {
        // Links are followed by the owner: pages from the file, web links in the desktop's browser.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Called from inside Qt's layout and parser: nothing may be thrown through it.
        try {
            return loader_(type, name);
        } catch (const std::exception&) {
            return {};
        }
    }

private:
    Loader loader_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// HelpViewer

void HelpViewer::showHelpFile(const QString& chmPath, const QStringList& placesLooked) {
    static QPointer<QCoreApplication> hookedApp;
    HelpViewer* window = s_window.data();
    if (!window) {
        window = new HelpViewer;
        s_window = window;
    }
    if (hookedApp != QCoreApplication::instance()) {
        // Whatever way the program ends, the help window goes with it.
        hookedApp = QCoreApplication::instance();
        QObject::connect(hookedApp, &QCoreApplication::aboutToQuit, &HelpViewer::closeAll);
    }
    window->placesLooked_ = placesLooked;
    try {
        window->openFile(chmPath);
    } catch (const std::exception&) {
        window->book_.close();
        window->showCannotOpen();
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void HelpViewer::closeAll() {
    HelpViewer* window = s_window.data();
    s_window = nullptr;
    if (!window) return;
    window->close();
    delete window;
}

HelpViewer* HelpViewer::current() {
    return s_window.data();
}

QString HelpViewer::cannotOpenText(const QString& chmPath, const QStringList& placesLooked) {
    if (placesLooked.isEmpty()) return QStringLiteral("Cannot open the help file %1.").arg(chmPath);
    return QStringLiteral("Cannot open the help file. It was looked for as %1.")
        .arg(placesLooked.join(QStringLiteral(" and as ")));
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program alive once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Help"));
    // A window the user reads and puts away: Esc and Ctrl+W close it, as in a browser.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(key, this, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backAction_ =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"),
                           this, [this] { browser_->backward(); });
    forwardAction_ =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                           QStringLiteral("Forward"), this, [this] { browser_->forward(); });
    homeAction_ = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                     QStringLiteral("Home"), this, [this] {
                                         if (homeUrl_.isValid()) browser_->setSource(homeUrl_);
                                     });
    layout->addWidget(toolBar);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    contentsTree_ = new QTreeWidget(splitter_);
    contentsTree_->setHeaderHidden(true);
    contentsTree_->setColumnCount(1);
    auto openItem = [this](QTreeWidgetItem* item) {
        const QUrl url = item ? item->data(0, Qt::UserRole).toUrl() : QUrl();
        if (url.isValid() && !url.isEmpty()) browser_->setSource(url);
    };
    connect(contentsTree_, &QTreeWidget::itemClicked, this, openItem);
    connect(contentsTree_, &QTreeWidget::itemActivated, this, openItem);
    splitter_->addWidget(contentsTree_);
    layout->addWidget(splitter_, 1);

    replaceBrowser();
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    resize(900, 640);
}

HelpViewer::~HelpViewer() {
    if (s_window == this) s_window = nullptr;
}

void HelpViewer::closeEvent(QCloseEvent* event) {
    // Deleted once the event is done; a Help request meanwhile opens a new window.
    if (s_window == this) s_window = nullptr;
    QWidget::closeEvent(event);
}

void HelpViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The split is placed once the window has its size; until then the splitter has nothing to
    // divide.
    if (!splitPlaced_) {
        splitPlaced_ = true;
        const int treeWidth = std::min(260, splitter_->width() / 3);
        splitter_->setSizes({treeWidth, splitter_->width() - treeWidth});
    }
}

void HelpViewer::replaceBrowser() {
    // A fresh browser for every file: no history, cached images or stylesheets of the last one.
    // The user's split between contents and page is kept.
    const QList<int> sizes = splitter_->sizes();
    delete browser_;
    browser_ = new ChmBrowser([this](int type, const QUrl& name) { return loadObject(type, name); },
                              splitter_);
    splitter_->insertWidget(1, browser_);
    if (splitPlaced_ && sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
        splitter_->setSizes(sizes);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(browser_, &QTextBrowser::backwardAvailable, backAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::syncContents);
    backAction_->setEnabled(false);
    forwardAction_->setEnabled(false);
}

QString HelpViewer::currentPage() const {
    const QUrl source = browser_->source();
    if (source.scheme() != helpPageScheme()) return {};
    return source.path(QUrl::FullyDecoded);
}

void HelpViewer::openFile(const QString& chmPath) {
    book_.close();
    fileName_ = chmPath;
    homeUrl_ = QUrl();
    contentsTree_->clear();
    contentsTree_->hide();
    replaceBrowser();
    setWindowTitle(QStringLiteral("Help"));

    if (!book_.open(chmPath)) {
        showCannotOpen();
        return;
    }
    buildContents();
    const QString title = book_.title();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    homeUrl_ = book_.homePage();
    homeAction_->setEnabled(true);
    browser_->setSource(homeUrl_);
}

void HelpViewer::buildContents() {
    contentsTree_->clear();
    contentsTree_->hide();
    const QList<HelpContentsItem> entries = book_.contents();
    if (entries.isEmpty()) return;

    // parents[d] is the last item placed at depth d; a jump of more than one level is taken as
    // one level deeper.
    QList<QTreeWidgetItem*> parents;
    for (const HelpContentsItem& entry : entries) {
        const qsizetype depth = std::min<qsizetype>(entry.depth, parents.size());
        auto* item = depth == 0 ? new QTreeWidgetItem(contentsTree_)
                                : new QTreeWidgetItem(parents.at(depth - 1));
        item->setText(0, entry.name);
        if (!entry.page.isEmpty()) item->setData(0, Qt::UserRole, entry.page);
        parents.resize(depth);
        parents.append(item);
    }
    contentsTree_->expandToDepth(0);
    contentsTree_->show();
}

void HelpViewer::syncContents(const QUrl& source) {
    if (source.scheme() != helpPageScheme() || contentsTree_->isHidden()) return;
    const QString page = source.path(QUrl::FullyDecoded);
    for (QTreeWidgetItemIterator it(contentsTree_); *it; ++it) {
        const QUrl url = (*it)->data(0, Qt::UserRole).toUrl();
        if (!url.isEmpty() &&
            url.path(QUrl::FullyDecoded).compare(page, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(contentsTree_);
            contentsTree_->setCurrentItem(*it);
            return;
        }
    }
}

void HelpViewer::showCannotOpen() {
    setWindowTitle(QStringLiteral("Help"));
    homeAction_->setEnabled(false);
    browser_->setHtml(
        QStringLiteral("<p>%1</p>").arg(cannotOpenText(fileName_, placesLooked_).toHtmlEscaped()));
}

void HelpViewer::followLink(const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    if (isExternalLinkScheme(scheme)) {
        // The desktop's own browser fetches web pages; the help window never goes online.
        QDesktopServices::openUrl(link);
        return;
    }
    const auto path = objectPathForLink(link, currentPage());
    if (!path) return;  // javascript:, file: and the like lead nowhere from a help file
    browser_->setSource(helpPageUrl(*path, link.fragment(QUrl::FullyDecoded)));
}

QVariant HelpViewer::loadObject(int type, const QUrl& name) {
    // Qt hands over names resolved against the page's URL; a bare relative name is taken as
    // seen from the page shown.
    const auto path = objectPathForLink(name, currentPage());
    if (!path) return {};
    const auto data = book_.read(*path);
    if (!data) {
        if (type == QTextDocument::HtmlResource)
            return QStringLiteral("<p>The page %1 is not in the help file.</p>")
                .arg(path->toHtmlEscaped());
        return {};
    }
    switch (type) {
        case QTextDocument::HtmlResource:
        case QTextDocument::StyleSheetResource:
        case QTextDocument::MarkdownResource:
            return decodeChmText(*data);
        default:
            return *data;
    }
}

}  // namespace xtal
