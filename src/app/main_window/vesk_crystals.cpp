// The main window TForm1: what its form (vesk_crystals.ui) cannot say, bindings and handlers.
#include "vesk_crystals.h"

#include "ui_vesk_crystals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "app_fonts.h"
#include "app_title.h"
#include "band_presets.h"
#include "crystal_list.h"
#include "decimal_separator.h"
#include "error_box.h"
#include "errors.h"
#include "file_dialogs.h"
#include "other_windows.h"
#include "panel.h"
#include "qt_printer.h"
#include "results_model.h"
#include "results_pdf.h"
#include "results_save.h"
#include "safe_save.h"

namespace xtal {

TForm1* Form1 = nullptr;

namespace {

// The window was designed on Windows with its system colours. Each stands here for the
// Qt palette role that plays the same part, so the window follows the desktop's colours:
//   clBtnShadow  (window background)  -> QPalette::Dark, the style's shadow colour
//   clScrollBar  (panel fill)         -> its Windows value #C8C8C8: no palette role has a
//                                        colour between the button face and its shadow
//                                        that light (Fusion's Mid is a flat #B8B8B8)
//   clWindow     (grid cells, fields) -> QPalette::Base, left as the style gives it
//   clWindowText (most texts)         -> QPalette::WindowText / Text, left as they are
//   clBlack      (some texts)         -> Qt::black
// The grid's header colour (black) gives way to the style's header look, as it does on
// Windows under a visual style. The colours are set here rather than in the form: the first
// comes from the style, the panel grey is the one every window shares (look/panel.h), and the
// others stay beside them and this note.

constexpr int kClientWidth = 1029;
constexpr int kClientHeight = 644;

const char* const kAboutText =
    "Provides information about the crystals you have on hand. "
    "Written by the xtalplan authors, February 2022.";

void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void fill(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The faces are sized in pixels, which a form cannot say, and each text sits where Windows
// sets Tahoma in its control (app_fonts.h, textDrop).
void setFace(QLineEdit* e) {
    e->setFont(tahomaFont(13));
    e->setTextMargins(0, textDrop(e->font()), 0, 0);
}

void setFace(QComboBox* c) {
    c->setFont(tahomaFont(13));
    c->lineEdit()->setTextMargins(0, textDrop(c->font()), 0, 0);
}

void setFace(QLabel* l, int pixelSize) {
    l->setFont(tahomaFont(pixelSize));
    l->setContentsMargins(0, textDrop(l->font()), 0, 0);  // the designed baseline
    // A label sizes itself to its text. The designed widths fit the designer's Tahoma; a
    // face a pixel wider must not clip the last letter.
    l->resize(std::max(l->width(), l->fontMetrics().horizontalAdvance(l->text())), l->height());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    if (!Form1) Form1 = this;
    model_ = new ResultsModel(table_, this);
    createControls();

    // The client area is the designed size; the menu bar comes on top of it.
    resize(kClientWidth, kClientHeight);
    if (layout()) layout()->activate();
    resize(kClientWidth, kClientHeight + (kClientHeight - ClientArea->height()));
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::createControls() {
    setupUi(this);  // vesk_crystals.ui: the menu, the controls in their places, Tab's order
    StringGrid1->setResultsModel(model_);
    for (std::size_t i = 0; i < bandPresets.size(); ++i) {
        QAction* item = Band1->addAction(QString());
        item->setObjectName(QStringLiteral("Band1Item%1").arg(i));
        item->setData(static_cast<int>(i));
        BandItems << item;
    }
    updateBandItems();

    ClientArea->setFont(tahomaFont(11));  // the window font: Label2 and the panels use it
    fill(ClientArea, ClientArea->palette().color(QPalette::Dark));
    for (QWidget* p : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        fillWithPanelColour(p);

    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) setFace(e);
    Edit1->setText(initialCrystalText());
    for (QComboBox* c : {ComboBox1, ComboBox2}) setFace(c);
    for (QLabel* l : {Label3, Label5, Label7, Label8, Label14, Label4, Label9, Label6, Label10,
                      Label12, Label11})
        setFace(l, 13);
    setFace(Label1, 19);
    setFace(Label2, 11);
    for (QPushButton* b : {Button1, Button4, Button5, Button3, Button2}) b->setFont(tahomaFont(13));

    for (QPushButton* b : {Button1, Button4, Button2, Button3})
        setTextColour(b, QPalette::ButtonText, Qt::black);
    for (QLabel* l : {Label4, Label9, Label6, Label10, Label12})
        setTextColour(l, QPalette::WindowText, Qt::black);

    bind(Button1, &TForm1::Button1Click);
    bind(Button4, &TForm1::Button4Click);
    bind(Button5, &TForm1::Button5Click);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(FindCrystals1, &TForm1::FindCrystals1Click);
    for (QAction* item : BandItems) bind(item, &TForm1::Band1Click);
    bind(SaveResults1, &TForm1::SaveResults1Click);
    bind(Help1, &TForm1::Help1Click);
    bind(About1, &TForm1::About1Click);
}

void TForm1::bind(PushButton* button, Handler handler) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] { run(button, handler); });
}

void TForm1::bind(QAction* action, Handler handler) {
    connect(action, &QAction::triggered, this, [this, action, handler] { run(action, handler); });
}

void TForm1::run(QObject* sender, Handler handler) {
    runHandler(
        this, [&] { (this->*handler)(sender); }, [this] { syncTable(); });
}

void TForm1::syncTable() {
    model_->sync();
}

bool TForm1::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate: {
            const bool handled = QMainWindow::event(event);
            // Qt reports every activation; the set-up belongs to the first one only.
            if (!setUp_) {
                setUp_ = true;
                run(this, &TForm1::SetupScreen);
                StringGrid1->setFocus(Qt::ActiveWindowFocusReason);
            }
            return handled;
        }
        case QEvent::LocaleChange: {
            // The start-up example follows the new separator while it stands untouched.
            const bool example = Edit1->text() == initialCrystalText();
            applySystemDecimalSeparator();
            if (example) Edit1->setText(initialCrystalText());
            updateBandItems();
            break;
        }
        default:
            break;
    }
    return QMainWindow::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // The help window is a window of its own, not owned by this one, and would keep the
    // program running; closing the main window ends the program, so it goes too.
    closeOwnerlessWindows();
}

// ---- Handlers ------------------------------------------------------------------------

void TForm1::OpenUpStringGrid() {
    xtal::OpenUpStringGrid(table_);
}

void TForm1::SetupScreen(QObject* /*Sender*/) {
    OpenUpStringGrid();
    CurrentD = QDir::toNativeSeparators(QDir::currentPath());
    RowCount() = 1;
}

TForm1::InputTexts TForm1::readInputs() const {
    InputTexts in;
    in.crystal = Edit1->text().toStdString();
    in.lower = Edit3->text().toStdString();
    in.upper = Edit4->text().toStdString();
    in.multiplier = ComboBox1->currentText().toStdString();
    in.comboNo = ComboBox2->currentIndex();
    return in;
}

void TForm1::showResult(const PlanResult& result) {
    QLineEdit* const fields[] = {Edit2, Edit5, Edit6, Edit7, Edit8};
    for (std::size_t i = 0; i < result.fields.size(); ++i)
        fields[i]->setText(QString::fromStdString(result.fields[i]));
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    OKtoPrint = false;
    const InputTexts in = readInputs();
    const PlanResult result = calculateSingle(in.planInput(), table_);  // throws, changing nothing
    ComboNo = in.comboNo;
    OKtoPrint = result.OKtoPrint;
    showResult(result);
}

FileDialogHook TForm1::openDialogHook;

void TForm1::setFilenameX(const QString& name) {
    FilenameX = name;
    filenameXText_ = name.toStdString();
}

namespace {

// Shows a busy cursor for as long as a list run takes.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void TForm1::Button4Click(QObject* /*Sender*/) {
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name is taken as it is; a missing file shows when the run opens it.
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
        OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
        tidyFileDialog(OpenDialog1);
    }
    OpenDialog1->setDefaultSuffix(QStringLiteral("txt"));
    OpenDialog1->setNameFilter(QStringLiteral("Text files (*.txt) (*.txt)"));
    // The start folder, until a list was chosen: then that list, in its folder, so that
    // Enter runs it again.
    openOnLastFile(*OpenDialog1, FilenameX, CurrentD);

    const std::optional<QString> chosen = chooseFile(*OpenDialog1, openDialogHook);
    if (!chosen) return;
    setFilenameX(*chosen);

    // The run reads the controls once, works on the core alone and shows its outcome at
    // the end: a list of a million lines must not repaint the window a million times.
    const InputTexts in = readInputs();
    ListRunState state;
    state.crystal = in.crystal;
    const QLineEdit* fields[5] = {Edit2, Edit5, Edit6, Edit7, Edit8};
    for (int i = 0; i < 5; ++i)
        state.fields[static_cast<std::size_t>(i)] = fields[i]->text().toStdString();
    const ListRunSettings settings{in.lower, in.upper, in.multiplier, in.comboNo};
    BusyCursor busy;
    try {
        runCrystalList(QFile::encodeName(FilenameX).toStdString(), settings, table_, state);
    } catch (...) {
        showListRunState(state);
        throw;
    }
    showListRunState(state);
}

void TForm1::showListRunState(const ListRunState& state) {
    if (state.anyLineRun) Edit1->setText(QString::fromStdString(state.crystal));
    if (state.anyResults) {
        QLineEdit* fields[5] = {Edit2, Edit5, Edit6, Edit7, Edit8};
        for (int i = 0; i < 5; ++i) {
            fields[i]->setText(QString::fromStdString(state.fields[static_cast<std::size_t>(i)]));
        }
        ComboNo = ComboBox2->currentIndex();
    }
}

namespace {

// The filter the dialog lists as `filter` (results_save.h), or null.
const SaveFilter* filterNamed(const QString& filter) {
    return saveFilterNamed(filter.toStdString());
}

// The extension of a name as results_save.h reads it: after the last full stop, lower case.
std::string suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower().toStdString();
}

QLatin1String latin1(std::string_view s) {
    return QLatin1String(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

FileDialogHook TForm1::saveDialogHook;

void TForm1::SaveResults1Click(QObject* /*Sender*/) {
    // The same table "Print results" prints; an empty one gives no file.
    if (RowCount() <= 1) {
        QMessageBox box(this);
        box.setWindowTitle(applicationTitle());
        box.setIcon(QMessageBox::Information);
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral("The results table is empty: there is nothing to save."));
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.exec();
        return;
    }
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this, QStringLiteral("Save results"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const SaveFilter& f : kSaveFilters) filters << latin1(f.filter);
        SaveDialog1->setNameFilters(filters);
        SaveDialog1->setDefaultSuffix(latin1(kSaveFilters[0].suffix));
        // Another type chosen: a name with one of the three extensions takes the new one,
        // so the name says what the file holds.
        connect(SaveDialog1, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            const SaveFilter* f = filterNamed(filter);
            if (!f) return;
            SaveDialog1->setDefaultSuffix(latin1(f->suffix));
            auto* field = SaveDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field || !saveTypeOfSuffix(suffixOf(field->text()))) return;
            const QString base = QFileInfo(field->text()).completeBaseName();
            field->setText(base + QLatin1Char('.') + latin1(f->suffix));
        });
        tidyFileDialog(SaveDialog1);
    }
    // The file saved last; before any, "results" in the folder of the last list, else in the
    // start folder.
    const SaveFilter* filter = filterNamed(SaveDialog1->selectedNameFilter());
    if (!filter) filter = &kSaveFilters[0];
    const QString listFolder =
        FilenameX.isEmpty() ? QString() : QFileInfo(FilenameX).absolutePath();
    openOnLastFile(*SaveDialog1, lastSave_,
                   !listFolder.isEmpty() && QFileInfo(listFolder).isDir() ? listFolder : CurrentD,
                   QStringLiteral("results.") + latin1(filter->suffix));

    const std::optional<QString> chosen = chooseFile(*SaveDialog1, saveDialogHook);
    if (!chosen) return;
    const QString path = *chosen;
    const SaveType type =
        saveTypeFor(suffixOf(path), SaveDialog1->selectedNameFilter().toStdString());

    // Whole or not at all: a failed save keeps an earlier file (safe_save.h).
    saveFile(path, [&](QIODevice& file) {
        if (type == SaveType::Pdf) {
            writeResultsPdf(table_, filenameXText_, file);
            return;
        }
        writeResultsText(table_, type, FormatSettings.separator(), [&](std::string_view piece) {
            return file.write(piece.data(), static_cast<qint64>(piece.size())) >= 0;
        });
    });
    lastSave_ = path;
}

void TForm1::Button2Click(QObject* /*Sender*/) {
    printResults(table_, filenameXText_);
}

void TForm1::Button3Click(QObject* /*Sender*/) {
    printerSetup(this);
}

void TForm1::Button5Click(QObject* /*Sender*/) {
    ClearStringGrid(table_);
    for (QLineEdit* e : {Edit2, Edit5, Edit6, Edit7, Edit8}) e->clear();
    Edit1->setText(initialCrystalText());
}

void TForm1::FindCrystals1Click(QObject* /*Sender*/) {
    openFinderWindow(*this);
}

void TForm1::Help1Click(QObject* /*Sender*/) {
    openHelpWindow(CurrentD);
}

QString TForm1::takeCrystal(const QString& crystal, const QString& multiplier,
                            const QString& frequency) {
    QString note;
    if (!frequency.isEmpty()) {
        try {
            const double f = readDouble(frequency.toStdString());
            const double lower = readDouble(Edit3->text().toStdString());
            const double upper = readDouble(Edit4->text().toStdString());
            if (!(lower < f && f < upper)) {
                if (const BandPreset* band = bandPresetHolding(f)) {
                    setBand(*band);
                    note = QStringLiteral("Band set to %1 MHz for %2 MHz.")
                               .arg(QString::fromStdString(bandRange(*band)), frequency);
                } else if (ComboBox2->currentIndex() != 1) {
                    ComboBox2->setCurrentIndex(1);
                    // On a preset's edge the menu seems to hold the frequency ("2 m
                    // (144-148 MHz)" for 148): say why its band does not.
                    if (const BandPreset* edge = bandPresetBoundedBy(f)) {
                        note = QStringLiteral(
                                   "Display set to \"Show all\" for %1 MHz, the %2 bound of %3 "
                                   "(%4 MHz): the band test leaves out its bounds.")
                                   .arg(frequency,
                                        f == edge->lower ? QStringLiteral("lower")
                                                         : QStringLiteral("upper"),
                                        QString::fromStdString(bandName(*edge)),
                                        QString::fromStdString(bandRange(*edge)));
                    } else {
                        note = QStringLiteral(
                                   "Display set to \"Show all\" for %1 MHz, which lies in "
                                   "no band of the Band menu.")
                                   .arg(frequency);
                    }
                }
            }
        } catch (const Error&) {
            // A band field that is no number: "Calculate single" reports it, as by hand.
        }
    }
    Edit1->setText(crystal);
    ComboBox1->setTextWithoutItem(multiplier);
    const int32_t before = RowCount();
    // Through the button, so that the handler runs as a click runs it: its error box, its
    // table brought up to date.
    Button1->click();
    // The row is what the user asked for: the window comes to the front with it in view
    // (the other window stays open behind it).
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    if (RowCount() > before) StringGrid1->scrollTo(model_->index(before - 1, 0));
    return note;
}

void TForm1::setBand(const BandPreset& band) {
    Edit3->setText(QString::fromStdString(FloatToStr(band.lower)));
    Edit4->setText(QString::fromStdString(FloatToStr(band.upper)));
}

void TForm1::Band1Click(QObject* Sender) {
    const auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    const int i = item->data().toInt();
    if (i >= 0 && i < static_cast<int>(bandPresets.size()))
        setBand(bandPresets[static_cast<std::size_t>(i)]);
}

void TForm1::updateBandItems() {
    // Each item's access key is the first character of its text that no item before it
    // uses, as the menu gives its items theirs ("23 cm" takes the 3, "2 m" has the 2).
    QString used;
    for (qsizetype i = 0; i < BandItems.size(); ++i) {
        const BandPreset& band = bandPresets[static_cast<std::size_t>(i)];
        QString text = QStringLiteral("%1 (%2 MHz)")
                           .arg(QString::fromStdString(bandName(band)),
                                QString::fromStdString(bandRange(band)));
        for (qsizetype c = 0; c < text.size(); ++c) {
            const QChar key = text[c].toLower();
            if (!key.isLetterOrNumber() || used.contains(key)) continue;
            used += key;
            text.insert(c, QLatin1Char('&'));
            break;
        }
        BandItems[i]->setText(text);
    }
}

void TForm1::About1Click(QObject* /*Sender*/) {
    QMessageBox box(this);
    box.setWindowTitle(applicationTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(QLatin1String(kAboutText));
    box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace xtal
