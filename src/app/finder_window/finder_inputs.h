// The finder's inputs: the panel at the top of its window, in the order the question is asked
// (which channel, how the radio makes it, how far a crystal may be pulled, which crystals to
// look through), with the window's buttons at its right. It reads its fields into a search and
// chooses the channel list and the crystal list in their file dialogs.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "file_dialogs.h"
#include "number_text.h"
#include "panel.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace xtal {

class FinderHost;
class PushButton;
class RadioChoice;
struct FinderSearchJob;
struct FinderSettings;

// The panel's controls, which the window shows its tests and the keyboard as its own.
struct FinderInputControls {
    QLineEdit *channelEdit, *shiftEdit, *ifsEdit, *toleranceEdit;
    QComboBox* radioCombo;  // "Any multiplier", the radios, "Radios..."
    QLineEdit *txFormulaEdit, *rxFormulaEdit;
    QSpinBox* bestEdit;  // the least-pull matches kept per channel and role; 0: all
    std::vector<QCheckBox*> multiplierBoxes;  // kFinderMultipliers, in order
    QRadioButton *channelTyped, *channelsFromList;
    QLabel* channelsLabel;
    QRadioButton *fromTable, *fromList;
    QLabel* listLabel;
    PushButton *findButton, *cancelButton, *saveButton;
};

class FinderInputs : public Panel, public FinderInputControls {
    Q_OBJECT

public:
    // `host` says where the crystals and the lists come from; it outlives the panel.
    FinderInputs(const FinderHost& host, QWidget* parent);

    // A search of what the fields say, ready to start. Throws Error with the message for the
    // error box when a field is wrong (no multiplier, an IF or a tolerance not above 0, a
    // channel the engine refuses); nothing changes then.
    std::shared_ptr<FinderSearchJob> readSearch() const;

    // The radio choice and its formula fields.
    RadioChoice* radios() const { return radios_; }

    // The field the user types first: the channel, or with a channel list the tolerance.
    QWidget* firstField() const;

    // The list file the crystals come from while "a crystal list file..." is chosen.
    const QString& listPath() const { return listPath_; }
    // The channel list answered while "a channel list file..." is chosen.
    const QString& channelsPath() const { return channelsPath_; }

    // Tests answer the crystal list's and the channel list's file dialogs through these
    // instead of a person (FileDialogHook).
    static FileDialogHook listDialogHook;
    static FileDialogHook channelsDialogHook;

private:
    // A label of the panel's, for `buddy`.
    QLabel* label(const QString& text, QWidget* buddy);
    // The rows of the grid: the channel, shift and tolerance; the radio and its formulas; the
    // multipliers; the IFs and
    // the best per role; the channels' and crystals' sources; the buttons at the right.
    void createFields(QGridLayout* grid);
    void createRadio(QGridLayout* grid);
    void createMultipliers(QGridLayout* grid);
    void createBest(QGridLayout* grid);
    void createSources(QGridLayout* grid);
    void createButtons(QGridLayout* grid);
    // A file chosen in `dialog`, made at the first call with `title` and the name filter
    // `filter`, and opened on `lastFile` (or the start folder): the chosen name, or nothing.
    std::optional<QString> chooseIn(QFileDialog*& dialog, const QString& title,
                                    const QString& filter, const QString& lastFile,
                                    const FileDialogHook& hook);
    // A chosen file becomes `path`, shown in `label`; with no file chosen ever, the crystals or
    // channels come from where `otherwise` says.
    static void take(const std::optional<QString>& chosen, QString& path, QLabel* label,
                     QRadioButton* otherwise);
    // The multipliers and IFs checked and typed, into `settings`; throws as readSearch.
    void readMultipliers(FinderSettings& settings, const TFormatSettings& fs) const;
    void chooseList();
    void chooseChannels();
    void channelSourceChanged();

    const FinderHost& host_;
    RadioChoice* radios_ = nullptr;
    QString listPath_;
    QFileDialog* listDialog_ = nullptr;
    QString channelsPath_;
    QFileDialog* channelsDialog_ = nullptr;
};

}  // namespace xtal
