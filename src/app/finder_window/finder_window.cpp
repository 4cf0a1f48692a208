// The crystal finder's window.
#include "finder_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app_fonts.h"
#include "error_box.h"
#include "finder_jobs.h"
#include "finder_model.h"
#include "number_text.h"
#include "push_button.h"

namespace xtal {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// "1 crystal", "2 crystals": a count with the word that goes with it.
QString counted(int64_t n, const char* one, const char* more) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : more));
}

// A file's name for messages: the whole path stands above, beside its radio button.
QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

// What an answer's tables answer: a channel list by its name, a channel to the hertz.
QString answered(const FinderAnswer& answer, const QString& channelsName) {
    const CrystalFinder& finder = *answer.finder;
    return finder.listsChannels()
               ? channelsName
               : fromUtf8(hertzText(finder.settings().target, answer.fs)) + QStringLiteral(" MHz");
}

}  // namespace

FileDialogHook FinderWindow::saveDialogHook;

FinderWindow::FinderWindow(QWidget* owner, std::unique_ptr<FinderHost> host)
    : QWidget(owner, Qt::Window), host_(std::move(host)) {
    setObjectName(QStringLiteral("FinderWindow"));
    setWindowTitle(QStringLiteral("Find crystals"));
    // Not the program's main window: closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(tahomaFont(13));  // the main window's controls' face
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));  // the main window's background
    setPalette(pal);
    setAutoFillBackground(true);

    jobs_ = new FinderJobs(this);
    connect(jobs_, &FinderJobs::progressDue, this, &FinderWindow::showProgress);
    connect(jobs_, &FinderJobs::searchEnded, this, &FinderWindow::searchDone);
    connect(jobs_, &FinderJobs::saveEnded, this, &FinderWindow::saveDone);
    createParts();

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
    jobs_->joinAll();  // they report to this window: it must outlive them
}

void FinderWindow::createParts() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    inputs_ = new FinderInputs(*host_, this);
    connect(inputs_->findButton, &QPushButton::clicked, this, &FinderWindow::find);
    connect(inputs_->cancelButton, &QPushButton::clicked, this, &FinderWindow::cancel);
    connect(inputs_->saveButton, &QPushButton::clicked, this, &FinderWindow::save);
    outer->addWidget(inputs_);

    tables_ = new FinderTablesView(this);
    connect(tables_, &FinderTablesView::rowChosen, this, &FinderWindow::handOver);
    // A search has ended when its tables hold every row.
    connect(tables_, &FinderTablesView::rowsFilled, this, [this] {
        if (filling_ && tables_->filled()) {
            filling_ = false;
            emit searchFinished();
        }
    });
    outer->addWidget(tables_, 1);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    outer->addWidget(statusLabel);

    FinderInputControls::operator=(*inputs_);
    FinderTableControls::operator=(*tables_);
    orderTabs();
}

void FinderWindow::orderTabs() {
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

FinderWindow* FinderWindow::of(QWidget* owner) {
    return owner->findChild<FinderWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void FinderWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    inputs_->firstField()->setFocus(Qt::OtherFocusReason);
}

bool FinderWindow::searching() const {
    return jobs_->search() != nullptr;
}

bool FinderWindow::saving() const {
    return jobs_->save() != nullptr;
}

std::size_t FinderWindow::stoppingSearches() {
    return jobs_->stopping();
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
    tables_->setPaused(true);
    QWidget::closeEvent(event);
}

void FinderWindow::showEvent(QShowEvent* event) {
    tables_->setPaused(false);
    QWidget::showEvent(event);
}

// ---- Searching -------------------------------------------------------------------------

void FinderWindow::find() {
    if (searching() || saving()) return;
    std::shared_ptr<FinderSearchJob> job;
    runHandler(this, [&] { job = inputs_->readSearch(); });
    if (job) startSearch(std::move(job));
}

void FinderWindow::startSearch(std::shared_ptr<FinderSearchJob> job) {
    stopWorker();      // a finished worker may still be returning
    filling_ = false;  // the tables still filling are superseded
    jobs_->startSearch(std::move(job));
    enableButtons();
}

void FinderWindow::showProgress() {
    if (const FinderSaveJob* save = jobs_->save()) {
        const int64_t written = save->written.load(std::memory_order_relaxed);
        statusLabel->setText(QStringLiteral("Saving %1: %2 MB written...")
                                 .arg(shownName(save->path))
                                 .arg(static_cast<double>(written) / 1e6, 0, 'f', 1));
        return;
    }
    const FinderSearchJob* search = jobs_->search();
    if (!search) return;
    statusLabel->setText(
        QStringLiteral("Searching %1: %2 read...")
            .arg(search->shownSource,
                 counted(search->progress.load(std::memory_order_relaxed), "crystal", "crystals")));
}

void FinderWindow::cancel() {
    jobs_->cancel();
}

void FinderWindow::enableButtons() {
    const bool busy = searching() || saving();
    findButton->setEnabled(!busy);
    cancelButton->setEnabled(busy);
    saveButton->setEnabled(!busy && tables_->answer() != nullptr);
}

void FinderWindow::stopWorker() {
    // Not waited for: every phase of the search looks at the flag and ends on its own.
    const std::optional<QString> source = jobs_->stopSearch();
    if (!source) return;
    enableButtons();
    showUnchanged(*source, "was cancelled");
    emit searchFinished();
}

void FinderWindow::showStatus(const QString& status) {
    statusLabel->setText(status);
    statusLabel->setToolTip(status);
}

void FinderWindow::showUnchanged(const QString& source, const char* why) {
    // The tables still hold the last search's rows, while the list's field may already name
    // another file: say whose rows they are.
    showStatus(shownChannel_.isEmpty()
                   ? QStringLiteral("The search with %1 %2; the tables are empty.")
                         .arg(source, QLatin1String(why))
                   : QStringLiteral("The tables show %1 from %2; the search with %3 %4.")
                         .arg(shownChannel_, shownSource_, source, QLatin1String(why)));
}

void FinderWindow::searchDone(const std::shared_ptr<FinderSearchJob>& job) {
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
    showAnswer(*job, std::move(job->answer));
    // Done when the tables hold every row: at once, or after a few turns for millions.
    filling_ = !tables_->filled();
    if (!filling_) emit searchFinished();
}

void FinderWindow::showAnswer(const FinderSearchJob& job,
                              std::shared_ptr<const FinderAnswer> answer) {
    const CrystalFinder& finder = *answer->finder;
    const QString tolerance = fromUtf8(FloatToStr(finder.settings().tolerancePpm, answer->fs));
    // The tables shown before may hold millions of rows: they are freed off the window's
    // thread. (Their large blocks go back to the system as they are freed; trimming the heap
    // as well gave back little and held the window's allocations meanwhile.)
    jobs_->letGo(tables_->setAnswer(answer));
    enableButtons();
    const bool channelList = finder.listsChannels();
    tables_->setTitles(channelList, tolerance, answer->matches.empty());

    QString status =
        QStringLiteral("%1 read from %2, %3 within %4 ppm.")
            .arg(counted(job.outcome.crystalsRead, "crystal", "crystals"), job.shownSource)
            .arg(static_cast<qulonglong>(answer->matches.size()))
            .arg(tolerance);
    if (channelList) {
        status = counted(static_cast<int64_t>(finder.channels().size()), "channel", "channels") +
                 QStringLiteral(" from %1; ").arg(job.channelsName) + status;
    }
    // An empty answer says why: a transmitter side at or below 0 MHz has no rows.
    for (const FinderLeftOut& left : finder.leftOut(answer->fs))
        status += QLatin1Char(' ') + fromUtf8(left.text) + QLatin1Char('.');
    showStatus(status);
    shownChannel_ = answered(*answer, job.channelsName);
    shownSource_ = job.shownSource;
    // The title says it too, also in the taskbar.
    setWindowTitle(QStringLiteral("Find crystals: %1").arg(shownChannel_));
}

// ---- Saving ----------------------------------------------------------------------------

void FinderWindow::save() {
    if (searching() || saving() || !tables_->answer()) return;
    const FinderTables tables = tables_->focused();
    const std::shared_ptr<const FinderAnswer> answer = tables_->answer();
    const std::optional<QString> chosen = chooseSaveFile(tables, *answer);
    if (!chosen) return;

    auto job = std::make_shared<FinderSaveJob>();
    job->answer = answer;
    job->tables = tables;
    job->path = *chosen;
    jobs_->startSave(std::move(job));
    enableButtons();
}

std::optional<QString> FinderWindow::chooseSaveFile(FinderTables tables,
                                                    const FinderAnswer& answer) {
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
    const QString what = answered(answer, QFileInfo(channelsPath()).completeBaseName());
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
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    savedPath_ = *chosen;
    savedName_ = name;
    return chosen;
}

void FinderWindow::stopSaving() {
    jobs_->stopSave();
}

void FinderWindow::saveDone(const std::shared_ptr<FinderSaveJob>& job) {
    enableButtons();
    const QString name = shownName(job->path);
    if (job->outcome.cancelled)
        showStatus(QStringLiteral("Save cancelled; %1 was not written.").arg(name));
    else if (job->outcome.error.isEmpty())
        showStatus(
            QStringLiteral("Saved %1 to %2.").arg(counted(job->outcome.rows, "row", "rows"), name));
    else
        showStatus(QStringLiteral("Not saved: %1.").arg(name));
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
    showStatus(note);
}

}  // namespace xtal
