// The finder's "Radio" choice and its two formula fields: "Any multiplier" (the formulas typed,
// or none: every multiplier), a radio of the user's radios file (its formulas and pull filled
// in and locked), or "Radios..." (the editor, which the window opens).
#pragma once

#include <QObject>
#include <QPalette>
#include <optional>
#include <string>

#include "crystal_formula.h"
#include "number_text.h"
#include "radios_file.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace xtal {

class RadioChoice : public QObject {
    Q_OBJECT

public:
    // The fields are made as children of `panel`; `tolerance` is the panel's own field, which a
    // radio fills with its pull and locks.
    RadioChoice(QWidget* panel, QLineEdit* tolerance);

    QComboBox* radioCombo;
    QLineEdit *txFormulaEdit, *rxFormulaEdit;

    // Reads the radios file (defaultRadiosPath) into the choice, keeping the radio chosen when
    // the file still has it. A file that cannot be read leaves only "Any multiplier" and
    // "Radios..." and its message is returned, for the error box.
    std::optional<std::string> reload();
    // The radios as last read (empty when the file could not be read).
    const RadiosFile& file() const { return file_; }
    bool fileReadable() const { return readable_; }

    // The radio chosen, or null for "Any multiplier".
    const Radio* chosen() const;
    // Chooses the radio named `name`, or "Any multiplier" for an empty name or one the file
    // does not have; as the user would.
    void choose(const std::string& name);

    // What the search is to seek: the radio chosen, or the formulas typed as a radio with no
    // name; nothing when both fields are empty (every multiplier). Throws FormulaError naming
    // the field for a formula that cannot be read.
    std::optional<Radio> readRadio(const TFormatSettings& fs) const;

signals:
    // "Radios..." was chosen: the editor is to open.
    void editRequested();
    // The formula fields became filled (the multipliers and IFs are not used) or both empty.
    void formulasFilled(bool filled);

private:
    void activated(int index);
    void lock(bool locked);
    void fillFrom(const Radio* radio);
    int radiosIndex() const;  // the index of "Radios..."

    QLineEdit* tolerance_;
    QPalette editable_;  // the fields' palette while they take typing
    RadiosFile file_;
    bool readable_ = true;
    int current_ = 0;  // the entry chosen before "Radios..."
};

}  // namespace xtal
