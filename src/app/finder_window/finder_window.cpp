// The crystal finder's window.
#include "finder_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "app_fonts.h"
#include "error_box.h"
#include "finder_jobs.h"
#include "finder_model.h"
#include "finder_texts.h"
#include "number_text.h"
#include "order_sheet_view.h"
#include "push_button.h"
#include "radio_choice.h"

namespace xtal {

using namespace finder_texts;

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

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
    connect(inputs_->radios(), &RadioChoice::editRequested, this, &FinderWindow::editRadios);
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
    // The order sheet under the two tables, which keep the most room.
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(tables_);
    orderSheet = new OrderSheetView(splitter_);
    splitter_->addWidget(orderSheet);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    outer->addWidget(splitter_, 1);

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
    // The radio's row stands between the tolerance and the multipliers.
    setTabOrder(toleranceEdit, radioCombo);
    setTabOrder(radioCombo, txFormulaEdit);
    setTabOrder(txFormulaEdit, rxFormulaEdit);
    QWidget* prev = rxFormulaEdit;
    for (QCheckBox* b : multiplierBoxes) {
        setTabOrder(prev, b);
        prev = b;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ifsEdit, bestEdit, channelTyped, channelsFromList, fromTable, fromList, findButton,
             cancelButton, saveButton, needsTable, matchesTable, orderSheet->orderTable}) {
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
    // Opened again: the radios file may have been edited by hand meanwhile.
    if (!event->spontaneous()) reloadRadios();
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
    orderSheet->setAnswer(answer);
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

void FinderWindow::handOver(FinderTable* table, int row) {
    if (row < 0 || row >= table->rows()->rowCount()) return;
    const QString note = host_->handOver(fromUtf8(table->rows()->crystalText(row)),
                                         fromUtf8(table->rows()->multiplierText(row)),
                                         fromUtf8(table->rows()->frequencyText(row)));
    if (note.isEmpty()) return;
    showStatus(note);
}

}  // namespace xtal
