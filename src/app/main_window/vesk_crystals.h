// The main window TForm1 (unit VeskCrystals): its controls (laid out in vesk_crystals.ui),
// the event bindings and the handlers.
//
// Data flow: the input controls' texts -> PlanInput -> calculateSingle (calc/) -> the five
// result texts back into the fields, the appended row into table() -> model()->sync()
// -> StringGrid1. The window keeps no numbers of its own; every rule lives in the core.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <string>

#include "file_dialogs.h"
#include "freq_plan.h"
#include "results_table.h"
#include "ui_vesk_crystals.h"

class QAction;
class QFileDialog;

namespace xtal {

struct BandPreset;
class ResultsModel;

// The menu (MainMenu1, Menu1, Band1, FindCrystals1, SaveResults1, Help1, About1) and the
// controls of the client area (ClientArea, StringGrid1, Panel1, Edit1, ComboBox1, Button1,
// Label1, ...) are the form's, members of Ui::VeskCrystals.
class TForm1 : public QMainWindow, public Ui::VeskCrystals {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- Handlers --------------------------------------------------------------------
    // Each takes the object that raised the event. They fail by throwing, as the core
    // does; the event bindings run them through the error box (error_box.h) and then
    // hand the table's changes to the grid, so a handler only has to change the table.
    void SetupScreen(QObject* Sender);
    void Button1Click(QObject* Sender);        // "Calculate single"
    void Button4Click(QObject* Sender);        // "Calculate from file"
    void Button5Click(QObject* Sender);        // "Clear grid"
    void Button2Click(QObject* Sender);        // "Print results"
    void Button3Click(QObject* Sender);        // "Printer setup"
    void FindCrystals1Click(QObject* Sender);  // "Find crystals...": the finder window
    void Band1Click(QObject* Sender);          // an item of "Band": its band into the fields
    void SaveResults1Click(QObject* Sender);   // "Save results...": the table to a file
    void Help1Click(QObject* Sender);
    void About1Click(QObject* Sender);

    // A crystal and multiplier from another window (the finder's hand-over) with the
    // frequency the crystal gives there (MHz, in the user's separator): into the fields,
    // then "Calculate single", so that its row shows. A frequency outside the band first
    // sets the band to the narrowest preset that holds it, or "Show all" where none does.
    // Then the window comes to the front with the row in view. Returns what it changed, in a
    // sentence ("Band set to 144-146 MHz for 145.5 MHz."), or nothing.
    QString takeCrystal(const QString& crystal, const QString& multiplier,
                        const QString& frequency = {});

    // Sets the band fields to a preset's bounds.
    void setBand(const BandPreset& band);

    // The results table's set-up: column widths and titles.
    void OpenUpStringGrid();

    // ---- For the handlers ----------------------------------------------------------
    // The calculation's inputs as the controls hold them (texts as UTF-8); the
    // PlanInput it gives points into it, so keep it alive while the input is used.
    struct InputTexts {
        std::string crystal, lower, upper, multiplier;
        int32_t comboNo = -1;
        PlanInput planInput() const { return {crystal, lower, upper, multiplier, comboNo}; }
    };
    InputTexts readInputs() const;
    // Writes the five result texts into Edit2, Edit5, Edit6, Edit7, Edit8.
    void showResult(const PlanResult& result);

    ResultsTable& table() { return table_; }
    ResultsModel* model() const { return model_; }
    // The row cursor of the results table.
    int32_t& RowCount() { return table_.RowCount; }
    // Hands what changed in the table to the grid; the event bindings call it after
    // every handler.
    void syncTable();

    // ---- Unit-level state ----------------------------------------------------------
    QString CurrentD;   // the start directory, captured at the first activation
    QString FilenameX;  // the crystal list file chosen last (set it with setFilenameX)
    void setFilenameX(const QString& name);
    int32_t ComboNo = 0;
    bool OKtoPrint = false;

    // ---- Made here (owned by the window) --------------------------------------------
    QList<QAction*> BandItems;           // Band1's items, in the order of bandPresets
    QFileDialog* OpenDialog1 = nullptr;  // made at the first run; keeps its last name
    QFileDialog* SaveDialog1 = nullptr;  // made at the first save; keeps its last name

    // Tests answer the file dialogs through these instead of a person: each gets the dialog
    // as the handler has set it up and returns the chosen name, or nothing for Cancel. The
    // save dialog's chosen filter is read from the dialog afterwards.
    static FileDialogHook openDialogHook;
    static FileDialogHook saveDialogHook;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Handler = void (TForm1::*)(QObject*);
    void bind(PushButton* button, Handler handler);
    void bind(QAction* action, Handler handler);
    void run(QObject* sender, Handler handler);

    void createControls();

    void showListRunState(const struct ListRunState& state);
    void updateBandItems();

    ResultsTable table_;         // before model_, which reads it
    std::string filenameXText_;  // FilenameX as the printout reads it, while it prints
    QString lastSave_;           // the file "Save results..." wrote last
    ResultsModel* model_;
    bool setUp_ = false;  // SetupScreen has run
};

// The one main window of the run, while it exists.
extern TForm1* Form1;

}  // namespace xtal
