// The radios editor.
#include "radios_editor.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "crystal_formula.h"
#include "error_box.h"
#include "errors.h"
#include "safe_save.h"

namespace xtal {

namespace {

// The colour of a bad cell: a faded red, so the text stays readable.
const QColor kBadCell(255, 205, 205);

// Checks a cell's text at every key while it is edited, not only when it is left, and shows
// the marks: painted, not stored in the cells, as a change to a cell's data would put its
// text back into the field being typed in.
class TypedCheck : public QStyledItemDelegate {
public:
    explicit TypedCheck(RadiosEditor* editor) : QStyledItemDelegate(editor), editor_(editor) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills the option from the model first; the mark's colour then goes over
        // any background it set.
        QStyledItemDelegate::initStyleOption(option, index);
        if (editor_->mark(index.row(), index.column())) option->backgroundBrush = kBadCell;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() == QEvent::ToolTip) {
            if (const std::optional<QString> why = editor_->mark(index.row(), index.column())) {
                QToolTip::showText(event->globalPos(), *why, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // A persistent index follows its cell when rows are added or removed while the field
            // is open, and turns invalid when its row goes, so the typed text is not checked
            // against another row.
            const QPersistentModelIndex at(index);
            // textEdited comes from the user's typing and not from setText, so loading the cell's
            // text into the field starts no check.
            connect(line, &QLineEdit::textEdited, editor_, [this, at](const QString& typed) {
                if (at.isValid()) editor_->check(at.row(), at.column(), typed);
            });
        }
        return w;
    }

private:
    RadiosEditor* editor_;
};

// A radio with everything fine but what a check sets: radioFault then speaks of that alone.
Radio fineRadio() {
    Radio r;
    r.name = "radio";
    // One formula must be there, or radioFault would speak of the missing formulas when, say, only
    // a band is being checked.
    r.tx = CrystalFormula{};
    return r;
}

// "430-440": the band's two edges in MHz, each by the number rules with `fs`'s separator.
void readBand(const std::string& text, Radio& radio, const TFormatSettings& fs) {
    // The search starts at the second character so that a leading minus is not taken for the dash
    // between the edges. In "430-440" the dash is at 3, giving "430" and "440"; "-440" has no dash
    // after its sign and is refused.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos)
        throw Error("write the band as its lower and upper edge in MHz, such as 430-440");
    // The lower edge is stored before the upper one is read, so a bad upper edge leaves the radio
    // half filled. Callers must drop the radio when this throws.
    radio.lower =
        readDouble(QString::fromStdString(text.substr(0, dash)).trimmed().toStdString(), fs);
    radio.upper =
        readDouble(QString::fromStdString(text.substr(dash + 1)).trimmed().toStdString(), fs);
}

// Whole texts of a cell for the number and formula readers: blanks around are no part of it.
std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

}  // namespace

RadiosEditor::RadiosEditor(RadiosFile file, QString path, QWidget* parent)
    : QDialog(parent), file_(std::move(file)), path_(std::move(path)), fs_(FormatSettings) {
    setObjectName(QStringLiteral("RadiosEditor"));
    setWindowTitle(QStringLiteral("Radios"));
    auto* outer = new QVBoxLayout(this);

    table = new QTableWidget(0, ColumnCount, this);
    table->setObjectName(QStringLiteral("radiosTable"));
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c) titles << columnTitle(c);
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    table->setItemDelegate(new TypedCheck(this));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t i = 0; i < file_.radios.size(); ++i)
        addRow(&file_.radios[i], static_cast<int>(i));
    table->resizeColumnsToContents();
    for (int c = 0; c < ColumnCount; ++c)
        table->setColumnWidth(c, std::max(table->columnWidth(c), c <= Band ? 110 : 80));
    outer->addWidget(table, 1);

    faultLabel = new QLabel(this);
    faultLabel->setObjectName(QStringLiteral("faultLabel"));
    faultLabel->setTextFormat(Qt::PlainText);
    faultLabel->setWordWrap(true);
    outer->addWidget(faultLabel);

    auto* row = new QHBoxLayout;
    addButton = new QPushButton(QStringLiteral("&Add"), this);
    removeButton = new QPushButton(QStringLiteral("&Remove"), this);
    row->addWidget(addButton);
    row->addWidget(removeButton);
    row->addStretch(1);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    row->addWidget(buttons);
    outer->addLayout(row);

    connect(addButton, &QPushButton::clicked, this, &RadiosEditor::addRadio);
    connect(removeButton, &QPushButton::clicked, this, &RadiosEditor::removeRadio);
    connect(buttons, &QDialogButtonBox::accepted, this, &RadiosEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the rows are filled. The check that follows needs the label and the OK
    // button, so it comes after both are made.
    connect(table, &QTableWidget::itemChanged, this, [this] { check(); });
    check();
    resize(980, 380);
}

QString RadiosEditor::columnTitle(int column) {
    // The titles stand in the order of the Column enum, which is used as the index; a column added
    // or moved there must be moved here too.
    static const char* const titles[ColumnCount] = {"Name", "TX formula", "RX formula",
                                                    "Band", "Pull ppm",   "Holder",
                                                    "Load", "Overtone",   "Calibration"};
    return QString::fromLatin1(titles[column]);
}

std::optional<QString> RadiosEditor::mark(int row, int column) const {
    const auto it = marks_.constFind({row, column});
    if (it == marks_.constEnd()) return std::nullopt;
    return *it;
}

// While check runs, the cell being edited gives its typed text instead of the stored one. At other
// times typedRow_ is -1 and the stored texts are read. A cell with no item counts as empty.
QString RadiosEditor::text(int row, int column) const {
    if (row == typedRow_ && column == typedColumn_) return typedText_;
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

void RadiosEditor::addRow(const Radio* radio, int commentsIndex) {
    // Each setItem would otherwise emit itemChanged and start a check on a row still half filled.
    // The earlier state is put back at the end rather than plain false, so a caller's own block
    // survives.
    const bool was = table->blockSignals(true);
    const int row = table->rowCount();
    table->insertRow(row);
    QStringList texts(ColumnCount);
    if (radio) {
        const auto formula = [&](const std::optional<CrystalFormula>& f) {
            return f ? QString::fromStdString(formulaText(*f, fs_)) : QString();
        };
        texts[Name] = QString::fromStdString(radio->name);
        texts[Tx] = formula(radio->tx);
        texts[Rx] = formula(radio->rx);
        // A band is shown only with both edges, in the form readBand takes, such as 430-440. The
        // numbers are written with the same fs_ they are read back with.
        if (radio->lower && radio->upper)
            texts[Band] = QString::fromStdString(FloatToStr(*radio->lower, fs_) + "-" +
                                                 FloatToStr(*radio->upper, fs_));
        texts[Pull] = QString::fromStdString(FloatToStr(radio->pullPpm, fs_));
        texts[Holder] = QString::fromStdString(radio->holder);
        texts[Load] = QString::fromStdString(radio->load);
        texts[Overtone] = QString::fromStdString(radio->overtone);
        texts[Calibration] = QString::fromStdString(radio->calibration);
    } else {
        // A new row starts with the default pull of a Radio; its other cells are empty.
        texts[Pull] = QString::fromStdString(FloatToStr(Radio{}.pullPpm, fs_));
    }
    for (int c = 0; c < ColumnCount; ++c) table->setItem(row, c, new QTableWidgetItem(texts[c]));
    // The comments written above the radio in the file go with its row wherever it moves.
    table->item(row, Name)->setData(Qt::UserRole, commentsIndex);
    table->blockSignals(was);
}

void RadiosEditor::addRadio() {
    addRow(nullptr, -1);
    // Adding the row emitted no itemChanged, so the check is made here, before the name opens for
    // typing.
    check();
    const int row = table->rowCount() - 1;
    table->setCurrentCell(row, Name);
    table->editItem(table->item(row, Name));
}

void RadiosEditor::removeRadio() {
    std::vector<int> rows;
    for (const QModelIndex& i : table->selectionModel()->selectedRows()) rows.push_back(i.row());
    // With no whole row selected, the row of the current cell is the one removed.
    if (rows.empty() && table->currentRow() >= 0) rows.push_back(table->currentRow());
    // Sorting through reverse iterators puts the highest row first. Removing row 1 before row 3
    // would shift row 3 to 2, and the wrong radio would go.
    std::sort(rows.rbegin(), rows.rend());
    for (const int r : rows) table->removeRow(r);
    // Marks are held by row number and names are compared between rows, so both have to be worked
    // out again after a removal.
    check();
}

// Builds a radio that is fine except for the cell in question and asks radioFault about it. What
// the number, band and formula readers throw as Error comes back as the reason. The typed text,
// when given, stands in for this one cell; the other cells come from text, which may itself give
// the text being typed during a check.
std::optional<std::string> RadiosEditor::cellFault(int row, int column,
                                                   const std::optional<QString>& typed) const {
    const auto cell = [&](int r, int c) {
        return typed && r == row && c == column ? *typed : text(r, c);
    };
    const std::string s = trimmed(cell(row, column));
    try {
        Radio r = fineRadio();
        switch (column) {
            case Name:
                r.name = cell(row, Name).toStdString();
                // The name is otherwise kept with its blanks, but a name of blanks alone is judged
                // as an empty one.
                if (s.empty()) r.name.clear();
                if (std::optional<std::string> fault = radioFault(r)) return fault;
                // Names are compared exactly, so a difference in case or blanks makes them
                // different. When rows 1 and 3 share a name both are marked, each naming the
                // other.
                for (int other = 0; other < table->rowCount(); ++other)
                    if (other != row && cell(other, Name) == cell(row, Name))
                        return "row " + std::to_string(other + 1) + " has this name too";
                return std::nullopt;
            case Tx:
            case Rx:
                if (!s.empty()) {
                    // Called only for what it throws; the formula itself is not needed here.
                    readFormula(s, fs_);
                    return std::nullopt;
                }
                // Neither formula: a radio that neither sends nor receives.
                if (!trimmed(cell(row, column == Tx ? Rx : Tx)).empty()) return std::nullopt;
                r.tx.reset();
                return radioFault(r);
            case Band:
                if (s.empty()) return std::nullopt;
                readBand(s, r, fs_);
                return radioFault(r);
            case Pull:
                if (s.empty()) return std::nullopt;  // the usual pull
                r.pullPpm = readDouble(s, fs_);
                return radioFault(r);
            default:
                return std::nullopt;  // order notes: free text
        }
    } catch (const Error& e) {
        return e.message();
    }
}

// Goes through the whole table and not just the edited cell, as one text can change the verdict on
// others: a new name can end a clash in another row, and a TX formula makes an empty RX formula
// fine.
void RadiosEditor::check(int editedRow, int editedColumn, const QString& typed) {
    // A check started while another runs would clear the marks and the typed cell under it, so it
    // returns at once.
    if (checking_) return;
    checking_ = true;
    // A cell being edited stands for its typed text in every check of its row and column.
    typedRow_ = editedRow;
    typedColumn_ = editedColumn;
    typedText_ = typed;
    marks_.clear();
    QString first;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            const std::optional<std::string> fault = cellFault(r, c);
            if (!fault) continue;
            const QString why = QString::fromStdString(*fault);
            marks_.insert({r, c}, why);
            // Cells are visited row by row from the left, so this keeps the topmost, leftmost
            // fault, with rows counted from 1. The last two texts go in through one arg call, so a
            // percent sign and digit inside the title or reason are not taken for a place to fill.
            if (first.isEmpty())
                first = QStringLiteral("Row %1, %2: %3").arg(r + 1).arg(columnTitle(c), why);
        }
    }
    // From here text gives the stored texts again, so radiosFile does not pick up something typed
    // but not yet put into its cell.
    typedRow_ = typedColumn_ = -1;
    // The marks are not part of the cells' data, so the table does not know it has to repaint.
    table->viewport()->update();
    faultLabel->setText(first);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(first.isEmpty());
    checking_ = false;
}

Radio RadiosEditor::readRow(int row) const {
    // All cells are checked before any is read, so the error names the row and column, as in "row
    // 2, Band: ...", rather than giving a reader's bare message.
    for (int c = 0; c < ColumnCount; ++c)
        if (const std::optional<std::string> fault = cellFault(row, c))
            throw Error("row " + std::to_string(row + 1) + ", " + columnTitle(c).toStdString() +
                        ": " + *fault);
    Radio r;
    // The name and the order notes keep their blanks; the formulas, band and pull are trimmed. An
    // empty pull leaves the default of Radio in place, and an empty formula or band stays unset.
    r.name = text(row, Name).toStdString();
    if (const std::string tx = trimmed(text(row, Tx)); !tx.empty()) r.tx = readFormula(tx, fs_);
    if (const std::string rx = trimmed(text(row, Rx)); !rx.empty()) r.rx = readFormula(rx, fs_);
    if (const std::string band = trimmed(text(row, Band)); !band.empty()) readBand(band, r, fs_);
    if (const std::string pull = trimmed(text(row, Pull)); !pull.empty())
        r.pullPpm = readDouble(pull, fs_);
    r.holder = text(row, Holder).toStdString();
    r.load = text(row, Load).toStdString();
    r.overtone = text(row, Overtone).toStdString();
    r.calibration = text(row, Calibration).toStdString();
    return r;
}

RadiosFile RadiosEditor::radiosFile() const {
    RadiosFile out;
    out.headComments = file_.headComments;
    for (int r = 0; r < table->rowCount(); ++r) {
        // A radio and its comments are added in the same pass, so entry r of both lists belongs to
        // the same row.
        out.radios.push_back(readRow(r));
        const int from = table->item(r, Name)->data(Qt::UserRole).toInt();
        // The sign is tested before the cast, as -1 would turn into a huge index. A row added
        // here, or an index past the end of the list, gets an empty comment.
        out.commentsAbove.push_back(from >= 0 && static_cast<std::size_t>(from) <
                                                     file_.commentsAbove.size()
                                        ? file_.commentsAbove[static_cast<std::size_t>(from)]
                                        : std::string());
    }
    return out;
}

void RadiosEditor::accept() {
    // Checks the stored texts afresh, so the label read next speaks of what would be saved and not
    // of text last typed in an open field.
    check();
    if (!faultLabel->text().isEmpty()) return;  // a bad cell: the reason stands under the table
    const bool saved = runHandler(this, [&] {
        // The whole text is made before the disk is touched, so a fault thrown by a row leaves the
        // folder and file as they were.
        const std::string text = radiosFileText(radiosFile());
        // Creates the folders leading to the file where they are missing; with them already there
        // it changes nothing.
        QDir().mkpath(QFileInfo(path_).absolutePath());
        saveFile(path_, [&](QIODevice& device) {
            // A write can take fewer bytes than asked, or return -1 on an error. Both differ from
            // the size and are reported with the path and the device's reason.
            if (device.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()))
                throw Error("Cannot save " + QDir::toNativeSeparators(path_).toStdString() + ": " +
                            device.errorString().toStdString());
        });
    });
    // The base class is called by name, as a plain accept would run this method again.
    if (saved) QDialog::accept();
}

}  // namespace xtal
