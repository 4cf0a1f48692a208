// The crystal finder's window.
#include "finder_window.h"

#include <QApplication>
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
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <set>

#include "completing_combo_box.h"
#include "crystal_finder.h"
#include "elided_label.h"
#include "error_box.h"
#include "errors.h"
#include "file_dialogs.h"
#include "finder_model.h"
#include "finder_search.h"
#include "number_text.h"
#include "panel.h"
#include "push_button.h"

namespace xtal {

// One search: what it reads, its flags, and what it found. The worker thread owns it until
// it reports back; the window only reads the flags meanwhile.
struct FinderSearchJob {
    explicit FinderSearchJob(FinderSettings settings) : finder(std::move(settings)) {}

    CrystalFinder finder;
    TFormatSettings fs;
    bool fromList = false;
    std::string path;                   // the list file, as the file system spells it
    QString shownSource;                // the list's name or "the results table", for the status
    std::vector<std::string> crystals;  // the results table's crystal column, copied

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> progress{0};
    FinderOutcome outcome;
    std::optional<std::string> error;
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
    // New rows get columns as wide as their texts; with a million rows only the visible
    // ones are measured.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        horizontalHeader()->setResizeContentsPrecision(64);
        resizeColumnsToContents();
    });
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
    createControls();

    // A tool the user opens, reads and puts away: Esc and Ctrl+W close it.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(key, this, this, &QWidget::close);
    resize(980, 560);
}

FinderWindow::~FinderWindow() {
    stopWorker();
}

FinderWindow* FinderWindow::of(QWidget* owner) {
    return owner->findChild<FinderWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void FinderWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    channelEdit->setFocus(Qt::OtherFocusReason);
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
    grid->addWidget(new QLabel(QStringLiteral("Crystals from"), inputs), 3, 0);
    grid->addLayout(source, 3, 1, 1, 6);
    connect(fromList, &QRadioButton::clicked, this, &FinderWindow::chooseList);

    findButton = new PushButton(QStringLiteral("&Find"), inputs);
    findButton->setObjectName(QStringLiteral("findButton"));
    cancelButton = new PushButton(QStringLiteral("Cancel"), inputs);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);
    for (PushButton* b : {findButton, cancelButton}) b->setMinimumSize(100, 32);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 7, 4, 1);
    grid->setColumnStretch(6, 1);
    connect(findButton, &QPushButton::clicked, this, &FinderWindow::find);
    connect(cancelButton, &QPushButton::clicked, this, &FinderWindow::cancel);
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
    for (QWidget* w : std::initializer_list<QWidget*>{ifsEdit, fromTable, fromList, findButton,
                                                      cancelButton, needsTable, matchesTable}) {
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
    QWidget::closeEvent(event);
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
    // The folder of the list read last, here or by "Calculate from file".
    const QString last = !listPath_.isEmpty() ? listPath_ : host_->lastListFile();
    if (!last.isEmpty()) {
        listDialog_->setDirectory(QFileInfo(last).absolutePath());
        listDialog_->selectFile(QFileInfo(last).fileName());
    } else {
        const QString start = host_->startFolder();
        listDialog_->setDirectory(start.isEmpty() ? QDir::currentPath() : start);
    }

    std::optional<QString> chosen;
    if (listDialogHook) {
        chosen = listDialogHook(*listDialog_);
    } else if (listDialog_->exec() == QDialog::Accepted &&
               !listDialog_->selectedFiles().isEmpty()) {
        chosen = listDialog_->selectedFiles().constFirst();
    }
    if (chosen) {
        listPath_ = *chosen;
        static_cast<MiddleElidedLabel*>(listLabel)->setFullText(
            QDir::toNativeSeparators(listPath_));
    }
    // Cancelled before any list was chosen: the crystals still come from the table.
    if (listPath_.isEmpty()) fromTable->setChecked(true);
}

void FinderWindow::find() {
    if (searching()) return;
    std::shared_ptr<FinderSearchJob> job;
    runHandler(this, [&] {
        const TFormatSettings fs = FormatSettings;
        FinderSettings settings;
        settings.target = readDouble(channelEdit->text().toStdString(), fs);
        settings.shift = readDouble(shiftEdit->text().toStdString(), fs);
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

        auto j = std::make_shared<FinderSearchJob>(settings);
        j->fs = fs;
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

void FinderWindow::startSearch(std::shared_ptr<FinderSearchJob> job) {
    stopWorker();  // a finished worker may still be returning
    job_ = job;
    cancelButton->setEnabled(true);
    findButton->setEnabled(false);
    progressTimer_->start(kBlinkMs);
    worker_ = std::thread([this, job] {
        try {
            if (job->fromList) {
                CrystalListReader reader(job->path);  // the window's list rules: files only
                searchCrystalList(job->finder, reader, job->fs, job->cancel, job->outcome,
                                  &job->progress);
            } else {
                searchCrystalTexts(job->finder, job->crystals, job->fs, job->cancel, job->outcome,
                                   &job->progress);
            }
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
    });
}

void FinderWindow::showProgress() {
    if (!job_) return;
    progressTimer_->setInterval(200);
    statusLabel->setText(
        QStringLiteral("Searching %1: %2 read...")
            .arg(job_->shownSource,
                 counted(job_->progress.load(std::memory_order_relaxed), "crystal", "crystals")));
}

void FinderWindow::cancel() {
    if (job_) job_->cancel = true;
}

void FinderWindow::stopWorker() {
    if (job_) job_->cancel = true;
    if (worker_.joinable()) worker_.join();
    if (job_) {
        const QString source = job_->shownSource;
        job_.reset();
        progressTimer_->stop();
        cancelButton->setEnabled(false);
        findButton->setEnabled(true);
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
            : QStringLiteral("The tables show %1 MHz from %2; the search with %3 %4.")
                  .arg(shownChannel_, shownSource_, source, QLatin1String(why));
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
}

void FinderWindow::searchDone(const std::shared_ptr<FinderSearchJob>& job) {
    if (job != job_) return;  // a search stopped earlier
    if (worker_.joinable()) worker_.join();
    job_.reset();
    progressTimer_->stop();
    cancelButton->setEnabled(false);
    findButton->setEnabled(true);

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

    job->crystals = {};  // the table's copy is no longer needed
    const std::string tolerance = FloatToStr(job->finder.settings().tolerancePpm, job->fs);
    auto finder = std::shared_ptr<const CrystalFinder>(job, &job->finder);
    needsModel_->setRows(finder, {}, job->fs);
    matchesModel_->setRows(finder, std::move(job->outcome.matches), job->fs);
    matchesTitle->setText(
        QStringLiteral("&Your crystals within %1 ppm, least pull first").arg(fromUtf8(tolerance)));
    matchesNote->setText(QStringLiteral("none within %1 ppm").arg(fromUtf8(tolerance)));
    matchesNote->setVisible(matchesModel_->rowCount() == 0);

    QString status =
        QStringLiteral("%1 read from %2, %3 within %4 ppm.")
            .arg(counted(job->outcome.crystalsRead, "crystal", "crystals"), job->shownSource)
            .arg(matchesModel_->rowCount())
            .arg(fromUtf8(tolerance));
    if (job->outcome.emptyLineNo > 0 && job->outcome.unreadLines > 0) {
        status +=
            QStringLiteral(" The list ends at the empty line %1; %2 not read.")
                .arg(job->outcome.emptyLineNo)
                .arg(counted(job->outcome.unreadLines, "line after it was", "lines after it were"));
    }
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
    shownChannel_ = fromUtf8(FloatToStr(job->finder.settings().target, job->fs));
    shownSource_ = job->shownSource;
    // The title says which channel the tables answer, also in the taskbar.
    setWindowTitle(QStringLiteral("Find crystals: %1 MHz").arg(shownChannel_));
    emit searchFinished();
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
