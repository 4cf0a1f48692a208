// The finder's radio choice.
#include "radio_choice.h"

#include <QComboBox>
#include <QLineEdit>

namespace xtal {

namespace {

// Keeps a combo box, two formula fields and a borrowed tolerance field in step, and turns them
// into the radio a search is to seek. The list holds "Any multiplier" at 0, the file's radios from
// 1 and "Radios..." last, so entry i is radio i - 1. A user's pick and a call of choose both end
// in activated, which fills and locks the fields or frees them. reload rebuilds the list and picks
// the same radio again by name.
const QString kAnyMultiplier = QStringLiteral("Any multiplier");
const QString kRadios = QStringLiteral("Radios...");

}  // namespace

RadioChoice::RadioChoice(QWidget* panel, QLineEdit* tolerance)
    : QObject(panel), tolerance_(tolerance) {
    radioCombo = new QComboBox(panel);
    radioCombo->setObjectName(QStringLiteral("radioCombo"));
    radioCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    radioCombo->setMinimumContentsLength(14);
    radioCombo->addItems({kAnyMultiplier, kRadios});
    radioCombo->setToolTip(QStringLiteral(
        "A radio of your radios file seeks only its own transmitter and receiver crystals"));
    txFormulaEdit = new QLineEdit(panel);
    txFormulaEdit->setObjectName(QStringLiteral("txFormulaEdit"));
    rxFormulaEdit = new QLineEdit(panel);
    rxFormulaEdit->setObjectName(QStringLiteral("rxFormulaEdit"));
    for (QLineEdit* e : {txFormulaEdit, rxFormulaEdit}) {
        e->setMaximumWidth(110);
        e->setToolTip(QStringLiteral(
            "The crystal formula f = N\u00b7x + K, such as 12x or 9x + 10.7; empty for none"));
        connect(e, &QLineEdit::textChanged, this, [this] {
            // Both fields are looked at whichever one changed, and blanks alone count as empty.
            emit formulasFilled(!txFormulaEdit->text().trimmed().isEmpty() ||
                                !rxFormulaEdit->text().trimmed().isEmpty());
        });
    }
    // Taken before the first lock, so that lock can always go back to it.
    editable_ = txFormulaEdit->palette();
    // QComboBox emits activated for a user's pick but not for setCurrentIndex, so the code here
    // can move the index without setting this off.
    connect(radioCombo, &QComboBox::activated, this, &RadioChoice::activated);
}

int RadioChoice::radiosIndex() const {
    return radioCombo->count() - 1;
}

std::optional<std::string> RadioChoice::reload() {
    // The name is copied before the file is read again, as chosen points into the radios about to
    // be replaced.
    const std::string chosenName = chosen() ? chosen()->name : std::string();
    std::optional<std::string> error;
    try {
        file_ = readRadiosFile(defaultRadiosPath());
        readable_ = true;
    } catch (const Error& e) {
        file_ = {};
        readable_ = false;
        error = e.message();
    }
    radioCombo->clear();
    radioCombo->addItem(kAnyMultiplier);
    for (const Radio& r : file_.radios) radioCombo->addItem(QString::fromStdString(r.name));
    radioCombo->addItem(kRadios);
    // With current_ at 0, choose does not see a radio as the entry before, so for a name now
    // missing it leaves the fields alone. That is why they are cleared separately below.
    current_ = 0;
    radioCombo->setCurrentIndex(0);
    if (!chosenName.empty()) {
        choose(chosenName);
        // The radio chosen is gone: its formulas go with it.
        if (!chosen()) fillFrom(nullptr);
    }
    return error;
}

// The pointer is into file_ and lasts until the next reload. An index of -1, which an empty combo
// box has, also gives null.
const Radio* RadioChoice::chosen() const {
    const int i = radioCombo->currentIndex();
    if (i <= 0 || i >= radiosIndex()) return nullptr;
    return &file_.radios[static_cast<std::size_t>(i - 1)];
}

void RadioChoice::choose(const std::string& name) {
    int index = 0;
    // The distance from the first radio is its place in the file; the third radio has distance 2
    // and so entry 3.
    if (const Radio* r = findRadio(file_, name))
        index = 1 + static_cast<int>(r - file_.radios.data());
    radioCombo->setCurrentIndex(index);
    activated(index);
}

void RadioChoice::activated(int index) {
    if (index == radiosIndex()) {
        // The editor opens over the choice as it was; the window reloads the list after it.
        radioCombo->setCurrentIndex(current_);
        emit editRequested();
        return;
    }
    const bool wasRadio = current_ > 0;
    current_ = index;
    if (const Radio* r = chosen())
        fillFrom(r);
    else if (wasRadio)
        fillFrom(nullptr);  // the radio's formulas were not typed: "Any multiplier" clears them
}

// With null, both formulas are emptied and the fields unlocked, but the tolerance keeps its text,
// so the last radio's pull stays there to be edited.
void RadioChoice::fillFrom(const Radio* radio) {
    const TFormatSettings fs = FormatSettings;
    const auto text = [&](const std::optional<CrystalFormula>& f) {
        return f ? QString::fromStdString(formulaText(*f, fs)) : QString();
    };
    txFormulaEdit->setText(radio ? text(radio->tx) : QString());
    rxFormulaEdit->setText(radio ? text(radio->rx) : QString());
    if (radio) tolerance_->setText(QString::fromStdString(FloatToStr(radio->pullPpm, fs)));
    lock(radio != nullptr);
}

void RadioChoice::lock(bool locked) {
    // Read-only fields the colour of the panel: they say what the radio is, and are copied
    // from, but changed only in the editor.
    QPalette pal = editable_;
    if (locked) pal.setColor(QPalette::Base, editable_.color(QPalette::Window));
    for (QLineEdit* e : {txFormulaEdit, rxFormulaEdit, tolerance_}) {
        e->setReadOnly(locked);
        e->setPalette(pal);
    }
}

std::optional<Radio> RadioChoice::readRadio(const TFormatSettings& fs) const {
    // A chosen radio is returned as a copy, so the result outlives a later reload.
    if (const Radio* r = chosen()) return *r;
    const std::string tx = txFormulaEdit->text().trimmed().toStdString();
    const std::string rx = rxFormulaEdit->text().trimmed().toStdString();
    if (tx.empty() && rx.empty()) return std::nullopt;
    Radio radio;
    const auto read = [&](const std::string& text, const char* field) {
        try {
            return readFormula(text, fs);
        } catch (const FormulaError& e) {
            throw FormulaError(std::string(field) + ": " + e.message());
        }
    };
    if (!tx.empty()) radio.tx = read(tx, "TX formula");
    if (!rx.empty()) radio.rx = read(rx, "RX formula");
    return radio;
}

}  // namespace xtal
