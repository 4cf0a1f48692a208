// "Radios...": the user's radios file as a table, one radio a row, each cell checked as it is
// typed, with the reason for a bad cell under the table. OK writes the file whole (a temporary
// file and a rename), the comments it had kept; it is refused while a cell is bad.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QString>
#include <optional>
#include <string>

#include "number_text.h"
#include "radios_file.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace xtal {

class RadiosEditor : public QDialog {
    Q_OBJECT

public:
    enum Column { Name, Tx, Rx, Band, Pull, Holder, Load, Overtone, Calibration, ColumnCount };

    // Edits `file` (as read from `path`), to be saved to `path`.
    RadiosEditor(RadiosFile file, QString path, QWidget* parent = nullptr);

    QTableWidget* table;
    QPushButton *addButton, *removeButton;
    QLabel* faultLabel;  // "Row 2, TX formula: ...": the first bad cell and why
    QDialogButtonBox* buttons;

    // What is wrong with a cell, were its text `text` (the cell's own when not given); nothing
    // when it is fine.
    std::optional<std::string> cellFault(int row, int column,
                                         const std::optional<QString>& text = {}) const;
    // Why the cell is marked bad, or nothing.
    std::optional<QString> mark(int row, int column) const;
    // Marks every bad cell, the cell (row, column) read as `typed` while it is being edited,
    // and says why the first one is bad; OK only while none is.
    void check(int editedRow = -1, int editedColumn = -1, const QString& typed = {});
    // The radios as the table holds them, with the file's comments; only while no cell is bad.
    RadiosFile radiosFile() const;

    // OK: refused while a cell is bad; otherwise the file is written and the dialog accepted.
    // A failed write goes to the error box and the dialog stays open.
    void accept() override;

private:
    void addRow(const Radio* radio, int commentsIndex);
    void addRadio();
    void removeRadio();
    QString text(int row, int column) const;
    static QString columnTitle(int column);
    // The radio of a row read from its texts; throws the first cell's fault as Error.
    Radio readRow(int row) const;

    RadiosFile file_;  // as read: its comments
    QString path_;
    TFormatSettings fs_;
    bool checking_ = false;
    QHash<QPair<int, int>, QString> marks_;  // the bad cells, by row and column, and why
    int typedRow_ = -1, typedColumn_ = -1;   // the cell being edited, read as typedText_
    QString typedText_;
};

}  // namespace xtal
