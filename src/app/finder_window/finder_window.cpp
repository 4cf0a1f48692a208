// The crystal finder's window.
#include "finder_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <set>

#include "cancel_check.h"
#include "channel_list.h"
#include "completing_combo_box.h"
#include "crystal_finder.h"
#include "elided_label.h"
#include "error_box.h"
#include "errors.h"
#include "file_dialogs.h"
#include "finder_model.h"
#include "finder_save.h"
#include "finder_search.h"
#include "number_text.h"
#include "panel.h"
#include "push_button.h"
#include "text_lines.h"

namespace xtal {

// One search: what it reads, its flags, and what it found. The worker thread owns it until
// it reports back; the window only reads the flags meanwhile.
struct FinderSearchJob {
    // The finder for a channel typed in, made at once; for a channel list it is made on the
    // worker from `settings` once the list is read.
    std::shared_ptr<FinderAnswer> answer = std::make_shared<FinderAnswer>();
    FinderSettings settings;
    std::string channelsPath;  // the channel list, as the file system spells it
    QString channelsName;      // its name, for the status and its errors
    bool fromList = false;
    std::string path;                   // the list file, as the file system spells it
    QString shownSource;                // the list's name or "the results table", for the status
    std::vector<std::string> crystals;  // the results table's crystal column, copied

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> progress{0};
    FinderOutcome outcome;
    std::optional<std::string> error;
};

// One save: the tables of an answer (kept alive by the job), and how far it got.
struct FinderSaveJob {
    std::shared_ptr<const FinderAnswer> answer;
    FinderTables tables = FinderTables::Both;
    QString path;

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> written{0};
    FinderSaveOutcome outcome;
};

namespace {

// The main window's faces: its controls' Tahoma of 13 pixels.
QFont finderFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    return f;
}

// The main window's panel fill (vesk_crystals.cpp: clScrollBar).
const QColor kPanelColour(0xC8, 0xC8, 0xC8);

QWidget* makePanel(QWidget* parent) {
    auto* p = new Panel(parent);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, kPanelColour);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    return p;
}

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// "1 crystal", "2 crystals": a count with the word that goes with it.
QString counted(int64_t n, const char* one, const char* more) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : more));
}

// A search that ends within this time shows no progress; a longer one says how far it got.
constexpr int kBlinkMs = 150;

// A file's name for messages: the whole path stands above, beside its radio button.
QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

}  // namespace

// ---- The tables ------------------------------------------------------------------------

FinderTable::FinderTable(FinderRowsModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab goes on to the next control
    setWordWrap(false);
    verticalHeader()->hide();  // row numbers would say nothing the order does not
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowChosen(index.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, &FinderTable::sizeColumns);
    // A view finds a row's place by adding up the rows above it, again after every change:
    // while a table of millions takes its rows step by step, it shows its first rows and is
    // drawn again when the last step is in, not after every step.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this] { viewport()->setUpdatesEnabled(model_->filled()); });
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { viewport()->setUpdatesEnabled(true); });
}

void FinderTable::sizeColumns() {
    const std::vector<std::string>& widest = model_->widestTexts();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    // The rows in view, in case a text of fewer characters is wider than the widest.
    const int first = std::max(0, rowAt(0));
    const int below = rowAt(viewport()->height() - 1);
    const int last = std::min(below >= 0 ? below : model_->rowCount() - 1, first + 64);
    const int grid = showGrid() ? 1 : 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        int width = horizontalHeader()->sectionSizeHint(c);
        if (static_cast<std::size_t>(c) < widest.size()) {
            // What the delegate asks for such a cell, as resizeColumnsToContents measures.
            option.text = FinderRowsModel::shownText(widest[static_cast<std::size_t>(c)]);
            width = std::max(
                width,
                style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() +
                    grid);
        }
        for (int r = first; r <= last; ++r)
            width = std::max(width, sizeHintForIndex(model_->index(r, c)).width() + grid);
        horizontalHeader()->resizeSection(c, width);
    }
}

std::vector<int> FinderTable::selectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

QString FinderTable::selectedText() const {
    return model_->tsvText(selectedRows());
}

void FinderTable::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (currentIndex().isValid()) emit rowChosen(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- The window ------------------------------------------------------------------------

std::function<std::optional<QString>(QFileDialog&)> FinderWindow::listDialogHook;
std::function<std::optional<QString>(QFileDialog&)> FinderWindow::channelsDialogHook;
std::function<std::optional<QString>(QFileDialog&)> FinderWindow::saveDialogHook;

FinderWindow::FinderWindow(QWidget* owner, std::unique_ptr<FinderHost> host)
    : QWidget(owner, Qt::Window), host_(std::move(host)) {
    setObjectName(QStringLiteral("FinderWindow"));
    setWindowTitle(QStringLiteral("Find crystals"));
    // Not the program's main window: closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(finderFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));  // the main window's background
    setPalette(pal);
    setAutoFillBackground(true);

    needsModel_ = new FinderRowsModel(FinderRowsModel::Kind::Needs, this);
    matchesModel_ = new FinderRowsModel(FinderRowsModel::Kind::Matches, this);
    progressTimer_ = new QTimer(this);
    connect(progressTimer_, &QTimer::timeout, this, &FinderWindow::showProgress);
    // A search has ended when its tables hold every row.
    for (FinderRowsModel* m : {needsModel_, matchesModel_}) {
        connect(m, &FinderRowsModel::rowsFilled, this, [this] {
            if (filling_ && needsModel_->filled() && matchesModel_->filled()) {
                filling_ = false;
                emit searchFinished();
            }
        });
    }
    createControls();

    // A tool the user opens, reads and puts away: Esc and Ctrl+W close it.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(key, this, this, &QWidget::close);
    new QShortcut(QKeySequence::Save, this, this, &FinderWindow::save);
    resize(980, 560);
}

FinderWindow::~FinderWindow() {
    stopWorker();
    stopSaving();
    stopped_.joinAll();  // they report to this window: it must outlive them
}

FinderWindow* FinderWindow::of(QWidget* owner) {
    return owner->findChild<FinderWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void FinderWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // With a channel list the channel field is off; the tolerance is the first to type.
    (channelEdit->isEnabled() ? channelEdit : toleranceEdit)->setFocus(Qt::OtherFocusReason);
}

void FinderWindow::createControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    // The inputs, in the order the question is asked: which channel, how the radio makes
    // it, how far a crystal may be pulled, which crystals to look through.
    QWidget* inputs = makePanel(this);
    auto* grid = new QGridLayout(inputs);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, inputs);
        l->setBuddy(buddy);
        return l;
    };
    const QString listSep = QString(QLatin1Char(numberListSeparator())) + QLatin1Char(' ');

    channelEdit = new QLineEdit(inputs);
    channelEdit->setObjectName(QStringLiteral("channelEdit"));
    shiftEdit = new QLineEdit(QStringLiteral("0"), inputs);
    shiftEdit->setObjectName(QStringLiteral("shiftEdit"));
    toleranceEdit = new QLineEdit(QStringLiteral("50"), inputs);
    toleranceEdit->setObjectName(QStringLiteral("toleranceEdit"));
    QStringList ifTexts;
    for (const double f : kFinderIFs) ifTexts << fromUtf8(FloatToStr(f));
    ifsEdit = new QLineEdit(ifTexts.join(listSep), inputs);
    ifsEdit->setObjectName(QStringLiteral("ifsEdit"));
    ifsEdit->setToolTip(QStringLiteral("Intermediate frequencies in MHz, separated by \"%1\"")
                            .arg(QLatin1Char(numberListSeparator())));
    shiftEdit->setToolTip(
        QStringLiteral("Repeater shift: the transmitter is sought on the channel plus the shift, "
                       "for example %1 on 2 m or %2 on 70 cm")
            .arg(fromUtf8(FloatToStr(-0.6)), fromUtf8(FloatToStr(-7.6))));
    for (QLineEdit* e : {channelEdit, shiftEdit, toleranceEdit}) e->setMaximumWidth(110);

    grid->addWidget(label(QStringLiteral("&Channel (MHz)"), channelEdit), 0, 0);
    grid->addWidget(channelEdit, 0, 1);
    grid->addWidget(label(QStringLiteral("Repeater &shift (MHz)"), shiftEdit), 0, 2);
    grid->addWidget(shiftEdit, 0, 3);
    grid->addWidget(label(QStringLiteral("&Tolerance (ppm)"), toleranceEdit), 0, 4);
    grid->addWidget(toleranceEdit, 0, 5);

    auto* multipliers = new QHBoxLayout;
    multipliers->setSpacing(8);
    for (const double m : kFinderMultipliers) {
        auto* box = new QCheckBox(fromUtf8(FloatToStr(m)), inputs);
        box->setObjectName(QStringLiteral("multiplier") + box->text());
        box->setChecked(true);
        multiplierBoxes.push_back(box);
        multipliers->addWidget(box);
    }
    multipliers->addStretch(1);
    grid->addWidget(label(QStringLiteral("&Multipliers"), multiplierBoxes.front()), 1, 0);
    grid->addLayout(multipliers, 1, 1, 1, 6);

    grid->addWidget(label(QStringLiteral("&IFs (MHz)"), ifsEdit), 2, 0);
    grid->addWidget(ifsEdit, 2, 1, 1, 3);
    // A search over a box or a stream of millions stays small when only the few best
    // matches of each channel and role are kept, as xtalplan-cli's --best does.
    bestEdit = new QSpinBox(inputs);
    bestEdit->setObjectName(QStringLiteral("bestEdit"));
    bestEdit->setRange(0, 1000000);
    bestEdit->setSpecialValueText(QStringLiteral("all"));
    bestEdit->setMaximumWidth(110);
    bestEdit->setToolTip(
        QStringLiteral("Keep only this many matches of least pull for each channel and role; "
                       "\"all\" keeps every match"));
    grid->addWidget(label(QStringLiteral("&Best per role"), bestEdit), 2, 4);
    grid->addWidget(bestEdit, 2, 5);

    // The channels: the one typed above, or every channel of a radio's channel list.
    channelTyped = new QRadioButton(QStringLiteral("t&his channel"), inputs);
    channelTyped->setObjectName(QStringLiteral("channelTyped"));
    channelTyped->setChecked(true);
    channelsFromList = new QRadioButton(QStringLiteral("&a channel list file..."), inputs);
    channelsFromList->setObjectName(QStringLiteral("channelsFromList"));
    channelsFromList->setToolTip(
        QStringLiteral("CHIRP's CSV export, or one channel a line: frequency, shift, name"));
    channelsLabel = new MiddleElidedLabel(inputs);
    channelsLabel->setObjectName(QStringLiteral("channelsLabel"));
    auto* channels = new QHBoxLayout;
    channels->setSpacing(14);
    channels->addWidget(channelTyped);
    channels->addWidget(channelsFromList);
    channels->addWidget(channelsLabel, 1);
    grid->addWidget(new QLabel(QStringLiteral("Channels from"), inputs), 3, 0);
    grid->addLayout(channels, 3, 1, 1, 6);
    connect(channelsFromList, &QRadioButton::clicked, this, &FinderWindow::chooseChannels);
    connect(channelsFromList, &QRadioButton::toggled, this, &FinderWindow::channelSourceChanged);
    // Both pairs are groups of their own in the same panel.
    auto* channelGroup = new QButtonGroup(this);
    channelGroup->addButton(channelTyped);
    channelGroup->addButton(channelsFromList);

    fromTable = new QRadioButton(QStringLiteral("the &results table"), inputs);
    fromTable->setObjectName(QStringLiteral("fromTable"));
    fromTable->setChecked(true);
    fromList = new QRadioButton(QStringLiteral("a crystal &list file..."), inputs);
    fromList->setObjectName(QStringLiteral("fromList"));
    listLabel = new MiddleElidedLabel(inputs);
    listLabel->setObjectName(QStringLiteral("listLabel"));
    auto* source = new QHBoxLayout;
    source->setSpacing(14);
    source->addWidget(fromTable);
    source->addWidget(fromList);
    source->addWidget(listLabel, 1);
    grid->addWidget(new QLabel(QStringLiteral("Crystals from"), inputs), 4, 0);
    grid->addLayout(source, 4, 1, 1, 6);
    connect(fromList, &QRadioButton::clicked, this, &FinderWindow::chooseList);
    auto* sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(fromTable);
    sourceGroup->addButton(fromList);

    findButton = new PushButton(QStringLiteral("&Find"), inputs);
    findButton->setObjectName(QStringLiteral("findButton"));
    cancelButton = new PushButton(QStringLiteral("Cancel"), inputs);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);
    saveButton = new PushButton(QStringLiteral("Save..."), inputs);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setToolTip(
        QStringLiteral("Save both tables, or the one with the focus, as CSV (Ctrl+S)"));
    saveButton->setEnabled(false);
    // A click leaves the focus where it was, so that it still says which table to save.
    saveButton->setFocusPolicy(Qt::TabFocus);
    for (PushButton* b : {findButton, cancelButton, saveButton}) b->setMinimumSize(100, 32);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 7, 5, 1);
    grid->setColumnStretch(6, 1);
    connect(findButton, &QPushButton::clicked, this, &FinderWindow::find);
    connect(cancelButton, &QPushButton::clicked, this, &FinderWindow::cancel);
    connect(saveButton, &QPushButton::clicked, this, &FinderWindow::save);
    outer->addWidget(inputs);

    // The two answers side by side: what the channel needs, and what the user has.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    auto tablePanel = [&](QLabel*& title, FinderTable*& table, FinderRowsModel* model,
                          const char* name) {
        QWidget* panel = makePanel(split);
        auto* box = new QVBoxLayout(panel);
        box->setContentsMargins(8, 6, 8, 8);
        box->setSpacing(4);
        title = new QLabel(panel);
        table = new FinderTable(model, panel);
        table->setObjectName(QLatin1String(name));
        title->setBuddy(table);
        box->addWidget(title);
        box->addWidget(table, 1);
        connect(table, &FinderTable::rowChosen, this,
                [this, table](int row) { handOver(table, row); });
        return box;
    };
    tablePanel(needsTitle, needsTable, needsModel_, "needsTable");
    needsTitle->setText(QStringLiteral("Crystals the channel &needs"));
    QVBoxLayout* matchesBox = tablePanel(matchesTitle, matchesTable, matchesModel_, "matchesTable");
    matchesTitle->setText(QStringLiteral("&Your crystals within the tolerance, least pull first"));
    matchesNote = new QLabel(matchesTable->parentWidget());
    matchesNote->setObjectName(QStringLiteral("matchesNote"));
    matchesNote->setTextFormat(Qt::PlainText);
    QFont noteFont = matchesNote->font();
    noteFont.setBold(true);
    matchesNote->setFont(noteFont);
    matchesNote->hide();
    matchesBox->insertWidget(1, matchesNote);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    outer->addWidget(split, 1);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    outer->addWidget(statusLabel);

    setTabOrder(channelEdit, shiftEdit);
    setTabOrder(shiftEdit, toleranceEdit);
    QWidget* prev = toleranceEdit;
    for (QCheckBox* b : multiplierBoxes) {
        setTabOrder(prev, b);
        prev = b;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ifsEdit, bestEdit, channelTyped, channelsFromList, fromTable, fromList, findButton,
             cancelButton, saveButton, needsTable, matchesTable}) {
        setTabOrder(prev, w);
        prev = w;
    }
}

void FinderWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in a field runs the search; the tables and buttons take their own Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        find();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FinderWindow::closeEvent(QCloseEvent* event) {
    stopWorker();  // a closed window searches nothing; the tables stay for the next time
    // Tables still taking their rows go on when the window is shown again.
    needsModel_->setPaused(true);
    matchesModel_->setPaused(true);
    QWidget::closeEvent(event);
}

void FinderWindow::showEvent(QShowEvent* event) {
    needsModel_->setPaused(false);
    matchesModel_->setPaused(false);
    QWidget::showEvent(event);
}

void FinderWindow::chooseList() {
    if (!listDialog_) {
        listDialog_ = new QFileDialog(this, QStringLiteral("Crystal list"));
        listDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        listDialog_->setFileMode(QFileDialog::ExistingFile);
        listDialog_->setNameFilters(
            {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
        tidyFileDialog(listDialog_);
    }
    // The list read last, here or by "Calculate from file".
    const QString start = host_->startFolder();
    openOnLastFile(*listDialog_, !listPath_.isEmpty() ? listPath_ : host_->lastListFile(),
                   start.isEmpty() ? QDir::currentPath() : start);

    const std::optional<QString> chosen = chooseFile(*listDialog_, listDialogHook);
    if (chosen) {
        listPath_ = *chosen;
        static_cast<MiddleElidedLabel*>(listLabel)->setFullText(
            QDir::toNativeSeparators(listPath_));
    }
    // Cancelled before any list was chosen: the crystals still come from the table.
    if (listPath_.isEmpty()) fromTable->setChecked(true);
}

void FinderWindow::chooseChannels() {
    if (!channelsDialog_) {
        channelsDialog_ = new QFileDialog(this, QStringLiteral("Channel list"));
        tidyFileDialog(channelsDialog_);
        channelsDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        channelsDialog_->setFileMode(QFileDialog::ExistingFile);
        channelsDialog_->setNameFilters(
            {QStringLiteral("Channel lists (*.csv *.txt)"), QStringLiteral("All files (*)")});
    }
    const QString start = host_->startFolder();
    openOnLastFile(*channelsDialog_, channelsPath_, start.isEmpty() ? QDir::currentPath() : start);

    const std::optional<QString> chosen = chooseFile(*channelsDialog_, channelsDialogHook);
    if (chosen) {
        channelsPath_ = *chosen;
        static_cast<MiddleElidedLabel*>(channelsLabel)->setFullText(
            QDir::toNativeSeparators(channelsPath_));
    }
    // Cancelled before any list was chosen: the channel typed in is answered.
    if (channelsPath_.isEmpty()) channelTyped->setChecked(true);
}

void FinderWindow::channelSourceChanged() {
    // The list gives every channel and its shift: the fields for one would do nothing.
    const bool typed = !channelsFromList->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(channelEdit), static_cast<QWidget*>(shiftEdit)}) {
        const bool hadFocus = w->hasFocus();
        w->setEnabled(typed);
        if (hadFocus && !typed) toleranceEdit->setFocus(Qt::OtherFocusReason);
    }
}

void FinderWindow::find() {
    if (searching() || saving()) return;
    std::shared_ptr<FinderSearchJob> job;
    runHandler(this, [&] {
        const TFormatSettings fs = FormatSettings;
        auto j = std::make_shared<FinderSearchJob>();
        FinderSettings& settings = j->settings;
        const bool channelList = channelsFromList->isChecked() && !channelsPath_.isEmpty();
        if (!channelList) {
            settings.target = readDouble(channelEdit->text().toStdString(), fs);
            settings.shift = readDouble(shiftEdit->text().toStdString(), fs);
        }
        settings.multipliers.clear();
        for (std::size_t i = 0; i < multiplierBoxes.size(); ++i)
            if (multiplierBoxes[i]->isChecked())
                settings.multipliers.push_back(kFinderMultipliers[i]);
        if (settings.multipliers.empty()) throw Error("Choose at least one multiplier");
        settings.ifs.clear();
        const std::string ifs = ifsEdit->text().toStdString();
        // No IF at all asks for the transmitter alone.
        if (ifs.find_first_not_of(' ') != std::string::npos) {
            for (const std::string_view item : splitNumberList(ifs, fs)) {
                const double f = readDouble(item, fs);
                if (!(f > 0)) throw Error("An IF must be a positive number of MHz");
                settings.ifs.push_back(f);
            }
        }
        settings.tolerancePpm = readDouble(toleranceEdit->text().toStdString(), fs);
        if (!(settings.tolerancePpm > 0))
            throw Error("The tolerance must be a positive number of ppm");
        settings.best = static_cast<std::size_t>(bestEdit->value());

        j->answer->fs = fs;
        if (channelList) {
            // The list is read with the search, off the window's thread: it may be large.
            j->channelsPath = QFile::encodeName(channelsPath_).toStdString();
            j->channelsName = shownName(channelsPath_);
        } else {
            // A channel typed in is refused at once (at or below 0 MHz, a tolerance above
            // the ceiling, a needed crystal beyond a double), before anything changes.
            j->answer->finder.emplace(settings);
        }
        j->fromList = fromList->isChecked() && !listPath_.isEmpty();
        if (j->fromList) {
            j->path = QFile::encodeName(listPath_).toStdString();
            j->shownSource = QFileInfo(listPath_).fileName();  // the whole path stands above
        } else {
            j->crystals = host_->tableCrystals();
            j->shownSource = QStringLiteral("the results table");
        }
        job = std::move(j);
    });
    if (job) startSearch(std::move(job));
}

// The search, on the worker thread: the channel list, the crystals, and the widest texts
// the tables' columns are sized by, so that the window's thread has no row to go through.
static void runSearch(FinderSearchJob& job) {
    FinderAnswer& a = *job.answer;
    if (!a.finder) {
        try {
            TextLines lines(job.channelsPath);
            lines.setCancel(&job.cancel);
            job.settings.channels = readChannelList(lines, a.fs);
        } catch (const FinderFileError& e) {
            throw Error(finderFileErrorText(job.channelsName.toStdString(), e));
        } catch (const Error& e) {
            // Two files are read: say which one is missing or unreadable.
            throw Error(job.channelsName.toStdString() + ": " + e.message());
        }
        a.finder.emplace(std::move(job.settings), &job.cancel);
    }
    if (job.fromList) {
        try {
            TextLines box(job.path);  // files only: a pipe or a device is no crystal box
            searchCrystalBox(*a.finder, box, a.fs, job.cancel, job.outcome, &job.progress);
        } catch (const FinderFileError& e) {
            throw Error(finderFileErrorText(job.shownSource.toStdString(), e));
        }
    } else {
        searchCrystalTexts(*a.finder, job.crystals, a.fs, job.cancel, job.outcome, &job.progress);
        job.crystals = {};  // the table's copy is no longer needed
    }
    if (job.outcome.cancelled) return;
    a.matches = std::move(job.outcome.matches);
    a.findWidestTexts(&job.cancel);
}

void FinderWindow::startSearch(std::shared_ptr<FinderSearchJob> job) {
    stopWorker();  // a finished worker may still be returning
    stopped_.joinEnded();
    filling_ = false;  // the tables still filling are superseded
    job_ = job;
    enableButtons();
    progressTimer_->start(kBlinkMs);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    workerEnded_ = ended;
    worker_ = std::thread([this, job, ended]() mutable {
        try {
            runSearch(*job);
        } catch (const Cancelled&) {
            job->outcome.cancelled = true;
        } catch (const FinderOutOfMemory& e) {
            job->error = "Out of memory after " + std::to_string(e.matches) +
                         (e.matches == 1 ? " match" : " matches") +
                         ": keep fewer with \"Best per role\" or a smaller tolerance";
        } catch (const std::bad_alloc&) {
            job->error = "Out of memory";
        } catch (const Error& e) {
            job->error = e.message();
        } catch (const std::exception& e) {
            job->error = e.what();
        } catch (...) {
            job->error = "Unknown error";
        }
        // Back on the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(
            this, [this, job] { searchDone(job); }, Qt::QueuedConnection);
        job.reset();  // a search called off is freed here, not on the window's thread
        ended->store(true, std::memory_order_release);
    });
}

void FinderWindow::showProgress() {
    progressTimer_->setInterval(200);
    if (saveJob_) {
        const int64_t written = saveJob_->written.load(std::memory_order_relaxed);
        statusLabel->setText(QStringLiteral("Saving %1: %2 MB written...")
                                 .arg(shownName(saveJob_->path))
                                 .arg(static_cast<double>(written) / 1e6, 0, 'f', 1));
        return;
    }
    if (!job_) return;
    statusLabel->setText(
        QStringLiteral("Searching %1: %2 read...")
            .arg(job_->shownSource,
                 counted(job_->progress.load(std::memory_order_relaxed), "crystal", "crystals")));
}

void FinderWindow::cancel() {
    if (job_) job_->cancel = true;
    if (saveJob_) saveJob_->cancel = true;
}

void FinderWindow::enableButtons() {
    const bool busy = searching() || saving();
    findButton->setEnabled(!busy);
    cancelButton->setEnabled(busy);
    saveButton->setEnabled(!busy && needsModel_->answer() != nullptr);
}

void FinderWindow::stopWorker() {
    if (job_) job_->cancel = true;
    // Not waited for: every phase of the search looks at the flag and ends on its own.
    stopped_.letGo(std::move(worker_), std::move(workerEnded_));
    worker_ = std::thread();
    if (job_) {
        const QString source = job_->shownSource;
        job_.reset();
        progressTimer_->stop();
        enableButtons();
        showUnchanged(source, "was cancelled");
        emit searchFinished();
    }
}

void FinderWindow::showUnchanged(const QString& source, const char* why) {
    // The tables still hold the last search's rows, while the list's field may already name
    // another file: say whose rows they are.
    const QString status =
        shownChannel_.isEmpty()
            ? QStringLiteral("The search with %1 %2; the tables are empty.")
                  .arg(source, QLatin1String(why))
            : QStringLiteral("The tables show %1 from %2; the search with %3 %4.")
                  .arg(shownChannel_, shownSource_, source, QLatin1String(why));
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
}

void FinderWindow::searchDone(const std::shared_ptr<FinderSearchJob>& job) {
    if (job != job_) return;  // a search stopped earlier
    // Its last steps (freeing and giving memory back) are not waited for either.
    stopped_.letGo(std::move(worker_), std::move(workerEnded_));
    worker_ = std::thread();
    job_.reset();
    progressTimer_->stop();
    enableButtons();

    if (job->error) {
        showUnchanged(job->shownSource, "failed");
        emit searchFinished();
        showErrorBox(this, *job->error);
        return;
    }
    if (job->outcome.cancelled) {
        showUnchanged(job->shownSource, "was cancelled");
        emit searchFinished();
        return;
    }

    const std::shared_ptr<const FinderAnswer> answer = std::move(job->answer);
    const CrystalFinder& finder = *answer->finder;
    const std::string tolerance = FloatToStr(finder.settings().tolerancePpm, answer->fs);
    std::shared_ptr<const FinderAnswer> shownBefore = needsModel_->answer();
    needsModel_->setAnswer(answer);
    matchesModel_->setAnswer(answer);
    // The tables shown before may hold millions of rows: they are freed off the window's
    // thread. (Their large blocks go back to the system as they are freed; trimming the heap
    // as well gave back little and held the window's allocations meanwhile.)
    if (shownBefore) {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        stopped_.letGo(std::thread([before = std::move(shownBefore), ended]() mutable {
                           before.reset();
                           ended->store(true, std::memory_order_release);
                       }),
                       ended);
    }
    fitNeedsPane();
    enableButtons();
    const bool channelList = finder.listsChannels();
    needsTitle->setText(channelList ? QStringLiteral("Crystals the channels &need")
                                    : QStringLiteral("Crystals the channel &needs"));
    matchesTitle->setText(
        QStringLiteral("&Your crystals within %1 ppm, %2least pull first")
            .arg(fromUtf8(tolerance), channelList ? QStringLiteral("by channel, ") : QString()));
    matchesNote->setText(QStringLiteral("none within %1 ppm").arg(fromUtf8(tolerance)));
    matchesNote->setVisible(answer->matches.empty());

    QString status = QStringLiteral("%1 read from %2, %3 within %4 ppm.")
                         .arg(counted(job->outcome.crystalsRead, "crystal", "crystals"),
                              job->shownSource)
                         .arg(static_cast<qulonglong>(answer->matches.size()))
                         .arg(fromUtf8(tolerance));
    if (channelList) {
        status = counted(static_cast<int64_t>(finder.channels().size()), "channel", "channels") +
                 QStringLiteral(" from %1; ").arg(job->channelsName) + status;
    }
    // An empty answer says why: a transmitter side at or below 0 MHz has no rows.
    for (const FinderLeftOut& left : finder.leftOut(answer->fs))
        status += QLatin1Char(' ') + fromUtf8(left.text) + QLatin1Char('.');
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
    // What the tables answer: a channel list by its name, a channel to the hertz.
    shownChannel_ = channelList ? job->channelsName
                                : fromUtf8(hertzText(finder.settings().target, answer->fs)) +
                                      QStringLiteral(" MHz");
    shownSource_ = job->shownSource;
    // The title says it too, also in the taskbar.
    setWindowTitle(QStringLiteral("Find crystals: %1").arg(shownChannel_));
    // Done when the tables hold every row: at once, or after a few turns for millions.
    filling_ = !(needsModel_->filled() && matchesModel_->filled());
    if (!filling_) emit searchFinished();
}

void FinderWindow::fitNeedsPane() {
    // A channel list's needs have a name and a channel in front: the crystal to order, last,
    // would be cut off. The pane grows to its columns, up to half the window's width.
    auto* split = qobject_cast<QSplitter*>(needsTable->parentWidget()->parentWidget());
    if (!split) return;
    int columns = 0;
    for (int c = 0; c < needsModel_->columnCount(); ++c) columns += needsTable->columnWidth(c);
    // The pane's margins, the table's frame and its scroll bar, which long tables get.
    int chrome = needsTable->parentWidget()->width() - needsTable->viewport()->width();
    if (!needsTable->verticalScrollBar()->isVisible())
        chrome += needsTable->verticalScrollBar()->sizeHint().width();
    const int wanted = columns + chrome;
    QList<int> sizes = split->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted) return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::min(wanted, total / 2);
    sizes[1] = total - sizes[0];
    split->setSizes(sizes);
}

void FinderWindow::save() {
    if (searching() || saving() || !needsModel_->answer()) return;
    // The table with the focus, else both (a click on "Save..." leaves the focus where it is).
    FinderTables tables = FinderTables::Both;
    if (needsTable->hasFocus()) tables = FinderTables::Needs;
    if (matchesTable->hasFocus()) tables = FinderTables::Matches;
    const std::shared_ptr<const FinderAnswer> answer = needsModel_->answer();

    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(this);
        tidyFileDialog(saveDialog_);
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setNameFilters(
            {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
        saveDialog_->setDefaultSuffix(QStringLiteral("csv"));
    }
    saveDialog_->setWindowTitle(tables == FinderTables::Both ? QStringLiteral("Save both tables")
                                : tables == FinderTables::Needs
                                    ? QStringLiteral("Save the crystals the channels need")
                                    : QStringLiteral("Save your crystals within the tolerance"));
    // Named after what the tables answer; never the channel list's own name, which the
    // dialog would offer to overwrite.
    const CrystalFinder& finder = *answer->finder;
    const QString what =
        finder.listsChannels()
            ? QFileInfo(channelsPath_).completeBaseName()
            : fromUtf8(hertzText(finder.settings().target, answer->fs)) + QStringLiteral(" MHz");
    const QString kind = tables == FinderTables::Both    ? QStringLiteral("crystals")
                         : tables == FinderTables::Needs ? QStringLiteral("needs")
                                                         : QStringLiteral("matches");
    // The same tables saved again: the file they went to last. Other tables: their own name,
    // in the folder saved to last.
    const QString name = QStringLiteral("%1 %2.csv").arg(what, kind);
    const QString folder = !savedPath_.isEmpty()             ? QFileInfo(savedPath_).absolutePath()
                           : !host_->startFolder().isEmpty() ? host_->startFolder()
                                                             : QDir::currentPath();
    if (name == savedName_)
        openOnLastFile(*saveDialog_, savedPath_, folder);
    else
        openOnLastFile(*saveDialog_, {}, folder, name);

    const std::optional<QString> chosen = chooseFile(*saveDialog_, saveDialogHook);
    if (!chosen || chosen->isEmpty()) return;
    savedPath_ = *chosen;
    savedName_ = name;

    auto job = std::make_shared<FinderSaveJob>();
    job->answer = answer;
    job->tables = tables;
    job->path = *chosen;
    stopSaving();  // a finished saver may still be returning
    saveJob_ = job;
    enableButtons();
    progressTimer_->start(kBlinkMs);
    saver_ = std::thread([this, job] {
        try {
            job->outcome =
                saveFinderTables(*job->answer, job->tables, job->path, job->cancel, &job->written);
        } catch (const std::exception& e) {
            job->outcome.error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, job] { saveDone(job); }, Qt::QueuedConnection);
    });
}

void FinderWindow::stopSaving() {
    if (saveJob_) saveJob_->cancel = true;
    if (saver_.joinable()) saver_.join();
    saveJob_.reset();
}

void FinderWindow::saveDone(const std::shared_ptr<FinderSaveJob>& job) {
    if (job != saveJob_) return;
    if (saver_.joinable()) saver_.join();
    saveJob_.reset();
    progressTimer_->stop();
    enableButtons();
    const QString name = shownName(job->path);
    if (job->outcome.cancelled) {
        statusLabel->setText(QStringLiteral("Save cancelled; %1 was not written.").arg(name));
    } else if (job->outcome.error.isEmpty()) {
        statusLabel->setText(
            QStringLiteral("Saved %1 to %2.").arg(counted(job->outcome.rows, "row", "rows"), name));
    } else {
        statusLabel->setText(QStringLiteral("Not saved: %1.").arg(name));
    }
    statusLabel->setToolTip(statusLabel->text());
    emit saveFinished();
    if (!job->outcome.error.isEmpty()) {
        showErrorBox(this, QStringLiteral("Cannot save %1: %2")
                               .arg(QDir::toNativeSeparators(job->path), job->outcome.error)
                               .toStdString());
    }
}

void FinderWindow::handOver(FinderTable* table, int row) {
    if (row < 0 || row >= table->rows()->rowCount()) return;
    const QString note = host_->handOver(fromUtf8(table->rows()->crystalText(row)),
                                         fromUtf8(table->rows()->multiplierText(row)),
                                         fromUtf8(table->rows()->frequencyText(row)));
    if (note.isEmpty()) return;
    statusLabel->setText(note);
    statusLabel->setToolTip(note);
}

}  // namespace xtal
