// The finder's inputs.
#include "finder_inputs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "crystal_finder.h"
#include "elided_label.h"
#include "errors.h"
#include "finder_checks.h"
#include "finder_host.h"
#include "finder_jobs.h"
#include "finder_search.h"
#include "number_text.h"
#include "push_button.h"
#include "radio_choice.h"

namespace xtal {

FileDialogHook FinderInputs::listDialogHook;
FileDialogHook FinderInputs::channelsDialogHook;

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// `widget`, named `name` for the tests.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// One of the panel's pairs of radio buttons with the elided path beside them, in a row.
QHBoxLayout* sourceRow(QRadioButton* first, QRadioButton* second, QLabel* path) {
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(first);
    row->addWidget(second);
    row->addWidget(path, 1);
    return row;
}

// Both pairs are groups of their own in the same panel.
void group(QObject* parent, QRadioButton* first, QRadioButton* second) {
    auto* g = new QButtonGroup(parent);
    g->addButton(first);
    g->addButton(second);
}

}  // namespace

FinderInputs::FinderInputs(const FinderHost& host, QWidget* parent) : Panel(parent), host_(host) {
    fillWithPanelColour(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    createFields(grid);
    createRadio(grid);
    createMultipliers(grid);
    createBest(grid);
    createSources(grid);
    createButtons(grid);
}

QLabel* FinderInputs::label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
}

void FinderInputs::createFields(QGridLayout* grid) {
    const QString listSep = QString(QLatin1Char(numberListSeparator())) + QLatin1Char(' ');

    channelEdit = named(new QLineEdit(this), "channelEdit");
    shiftEdit = named(new QLineEdit(QStringLiteral("0"), this), "shiftEdit");
    toleranceEdit = named(new QLineEdit(QStringLiteral("50"), this), "toleranceEdit");
    QStringList ifTexts;
    for (const double f : kFinderIFs) ifTexts << fromUtf8(FloatToStr(f));
    ifsEdit = named(new QLineEdit(ifTexts.join(listSep), this), "ifsEdit");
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
}

void FinderInputs::createRadio(QGridLayout* grid) {
    radios_ = new RadioChoice(this, toleranceEdit);
    radioCombo = radios_->radioCombo;
    txFormulaEdit = radios_->txFormulaEdit;
    rxFormulaEdit = radios_->rxFormulaEdit;
    // A radio's formulas say which multiplier and offset each chain has: the multipliers and
    // IFs would do nothing.
    connect(radios_, &RadioChoice::formulasFilled, this, [this](bool filled) {
        for (QCheckBox* b : multiplierBoxes) b->setEnabled(!filled);
        ifsEdit->setEnabled(!filled);
    });
    grid->addWidget(label(QStringLiteral("Ra&dio"), radioCombo), 1, 0);
    grid->addWidget(radioCombo, 1, 1);
    grid->addWidget(label(QStringLiteral("T&X formula"), txFormulaEdit), 1, 2);
    grid->addWidget(txFormulaEdit, 1, 3);
    grid->addWidget(label(QStringLiteral("RX form&ula"), rxFormulaEdit), 1, 4);
    grid->addWidget(rxFormulaEdit, 1, 5);
}

void FinderInputs::createMultipliers(QGridLayout* grid) {
    auto* multipliers = new QHBoxLayout;
    multipliers->setSpacing(8);
    for (const double m : kFinderMultipliers) {
        auto* box = new QCheckBox(fromUtf8(FloatToStr(m)), this);
        box->setObjectName(QStringLiteral("multiplier") + box->text());
        box->setChecked(true);
        multiplierBoxes.push_back(box);
        multipliers->addWidget(box);
    }
    multipliers->addStretch(1);
    grid->addWidget(label(QStringLiteral("&Multipliers"), multiplierBoxes.front()), 2, 0);
    grid->addLayout(multipliers, 2, 1, 1, 6);
}

void FinderInputs::createBest(QGridLayout* grid) {
    grid->addWidget(label(QStringLiteral("&IFs (MHz)"), ifsEdit), 3, 0);
    grid->addWidget(ifsEdit, 3, 1, 1, 3);
    // A search over a box or a stream of millions stays small when only the few best
    // matches of each channel and role are kept, as xtalplan-cli's --best does.
    bestEdit = named(new QSpinBox(this), "bestEdit");
    bestEdit->setRange(0, 1000000);
    bestEdit->setSpecialValueText(QStringLiteral("all"));
    bestEdit->setMaximumWidth(110);
    bestEdit->setToolTip(
        QStringLiteral("Keep only this many matches of least pull for each channel and role; "
                       "\"all\" keeps every match"));
    grid->addWidget(label(QStringLiteral("&Best per role"), bestEdit), 3, 4);
    grid->addWidget(bestEdit, 3, 5);
}

void FinderInputs::createSources(QGridLayout* grid) {
    // The channels: the one typed above, or every channel of a radio's channel list.
    channelTyped = named(new QRadioButton(QStringLiteral("t&his channel"), this), "channelTyped");
    channelTyped->setChecked(true);
    channelsFromList = named(new QRadioButton(QStringLiteral("&a channel list file..."), this),
                             "channelsFromList");
    channelsFromList->setToolTip(
        QStringLiteral("CHIRP's CSV export, or one channel a line: frequency, shift, name"));
    channelsLabel = named(new MiddleElidedLabel(this), "channelsLabel");
    grid->addWidget(new QLabel(QStringLiteral("Channels from"), this), 4, 0);
    grid->addLayout(sourceRow(channelTyped, channelsFromList, channelsLabel), 4, 1, 1, 6);
    connect(channelsFromList, &QRadioButton::clicked, this, &FinderInputs::chooseChannels);
    connect(channelsFromList, &QRadioButton::toggled, this, &FinderInputs::channelSourceChanged);
    group(this, channelTyped, channelsFromList);

    fromTable = named(new QRadioButton(QStringLiteral("the &results table"), this), "fromTable");
    fromTable->setChecked(true);
    fromList = named(new QRadioButton(QStringLiteral("a crystal &list file..."), this), "fromList");
    listLabel = named(new MiddleElidedLabel(this), "listLabel");
    grid->addWidget(new QLabel(QStringLiteral("Crystals from"), this), 5, 0);
    grid->addLayout(sourceRow(fromTable, fromList, listLabel), 5, 1, 1, 6);
    connect(fromList, &QRadioButton::clicked, this, &FinderInputs::chooseList);
    group(this, fromTable, fromList);
}

void FinderInputs::createButtons(QGridLayout* grid) {
    findButton = named(new PushButton(QStringLiteral("&Find"), this), "findButton");
    cancelButton = named(new PushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setEnabled(false);
    saveButton = named(new PushButton(QStringLiteral("Save..."), this), "saveButton");
    saveButton->setToolTip(
        QStringLiteral("Save both tables, or the one with the focus, as CSV (Ctrl+S); the order "
                       "sheet as CSV or PDF"));
    saveButton->setEnabled(false);
    // A click leaves the focus where it was, so that it still says which table to save.
    saveButton->setFocusPolicy(Qt::TabFocus);
    auto* buttons = new QVBoxLayout;
    for (PushButton* b : {findButton, cancelButton, saveButton}) {
        b->setMinimumSize(100, 32);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 7, 6, 1);
    grid->setColumnStretch(6, 1);
}

QWidget* FinderInputs::firstField() const {
    // With a channel list the channel field is off; the tolerance is the first to type.
    return channelEdit->isEnabled() ? channelEdit : toleranceEdit;
}

std::optional<QString> FinderInputs::chooseIn(QFileDialog*& dialog, const QString& title,
                                              const QString& filter, const QString& lastFile,
                                              const FileDialogHook& hook) {
    if (!dialog) {
        dialog = new QFileDialog(this, title);
        tidyFileDialog(dialog);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({filter, QStringLiteral("All files (*)")});
    }
    const QString start = host_.startFolder();
    openOnLastFile(*dialog, lastFile, start.isEmpty() ? QDir::currentPath() : start);
    return chooseFile(*dialog, hook);
}

void FinderInputs::take(const std::optional<QString>& chosen, QString& path, QLabel* label,
                        QRadioButton* otherwise) {
    if (chosen) {
        path = *chosen;
        static_cast<MiddleElidedLabel*>(label)->setFullText(QDir::toNativeSeparators(path));
    }
    if (path.isEmpty()) otherwise->setChecked(true);
}

void FinderInputs::chooseList() {
    // The list read last, here or by "Calculate from file".
    const std::optional<QString> chosen =
        chooseIn(listDialog_, QStringLiteral("Crystal list"), QStringLiteral("Text files (*.txt)"),
                 !listPath_.isEmpty() ? listPath_ : host_.lastListFile(), listDialogHook);
    // Cancelled before any list was chosen: the crystals still come from the table.
    take(chosen, listPath_, listLabel, fromTable);
}

void FinderInputs::chooseChannels() {
    const std::optional<QString> chosen =
        chooseIn(channelsDialog_, QStringLiteral("Channel list"),
                 QStringLiteral("Channel lists (*.csv *.txt)"), channelsPath_, channelsDialogHook);
    // Cancelled before any list was chosen: the channel typed in is answered.
    take(chosen, channelsPath_, channelsLabel, channelTyped);
}

void FinderInputs::channelSourceChanged() {
    // The list gives every channel and its shift: the fields for one would do nothing.
    const bool typed = !channelsFromList->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(channelEdit), static_cast<QWidget*>(shiftEdit)}) {
        const bool hadFocus = w->hasFocus();
        w->setEnabled(typed);
        if (hadFocus && !typed) toleranceEdit->setFocus(Qt::OtherFocusReason);
    }
}

void FinderInputs::readMultipliers(FinderSettings& settings, const TFormatSettings& fs) const {
    settings.multipliers.clear();
    for (std::size_t i = 0; i < multiplierBoxes.size(); ++i)
        if (multiplierBoxes[i]->isChecked()) settings.multipliers.push_back(kFinderMultipliers[i]);
    if (settings.multipliers.empty()) refuseFinderFault(FinderFault::NoMultiplier);
    settings.ifs.clear();
    const std::string ifs = ifsEdit->text().toStdString();
    // No IF at all asks for the transmitter alone.
    if (ifs.find_first_not_of(' ') != std::string::npos) {
        for (const std::string_view item : splitNumberList(ifs, fs)) {
            const double f = readDouble(item, fs);
            refuseFinderFault(ifFault(f));
            settings.ifs.push_back(f);
        }
    }
}

std::shared_ptr<FinderSearchJob> FinderInputs::readSearch() const {
    const TFormatSettings fs = FormatSettings;
    auto j = std::make_shared<FinderSearchJob>();
    FinderSettings& settings = j->settings;
    const bool channelList = channelsFromList->isChecked() && !channelsPath_.isEmpty();
    if (!channelList) {
        settings.target = readDouble(channelEdit->text().toStdString(), fs);
        settings.shift = readDouble(shiftEdit->text().toStdString(), fs);
    }
    j->radio = radios_->readRadio(fs);
    if (j->radio) {
        // A radio's chains only: its multipliers and offsets are the formulas'.
        for (const auto& [formula, transmitter] :
             {std::pair{j->radio->tx, true}, std::pair{j->radio->rx, false}})
            if (formula)
                settings.chains.push_back(
                    {transmitter, static_cast<double>(formula->multiplier), formula->offset});
    } else {
        readMultipliers(settings, fs);
    }
    settings.tolerancePpm = readDouble(toleranceEdit->text().toStdString(), fs);
    // A tolerance above the ceiling is the engine's to refuse, after a channel list is read,
    // as it always was: only one that is not positive is refused before the search.
    if (toleranceFault(settings.tolerancePpm) == FinderFault::ToleranceNotPositive)
        refuseFinderFault(FinderFault::ToleranceNotPositive);
    settings.best = static_cast<std::size_t>(bestEdit->value());

    j->answer->fs = fs;
    if (channelList) {
        // The list is read with the search, off the window's thread: it may be large.
        j->channelsPath = QFile::encodeName(channelsPath_).toStdString();
        j->channelsName = QFileInfo(channelsPath_).fileName();
    } else {
        // A channel typed in is refused at once (at or below 0 MHz, a tolerance above the
        // ceiling, a needed crystal beyond a double), before anything changes.
        j->answer->finder.emplace(settings);
    }
    j->fromList = fromList->isChecked() && !listPath_.isEmpty();
    if (j->fromList) {
        j->path = QFile::encodeName(listPath_).toStdString();
        j->shownSource = QFileInfo(listPath_).fileName();  // the whole path stands above
    } else {
        j->crystals = host_.tableCrystals();
        j->shownSource = QStringLiteral("the results table");
    }
    return j;
}

}  // namespace xtal
