// The finder's answer: two tables side by side, what the channel needs and what the user has,
// each a FinderTable over a FinderRowsModel in a panel of its own with its title.
#pragma once

#include <QSplitter>
#include <QString>
#include <QTableView>
#include <memory>
#include <vector>

#include "finder_save.h"

class QLabel;
class QVBoxLayout;

namespace xtal {

class FinderRowsModel;
struct FinderAnswer;

// One of the finder's tables: whole rows are selected; Ctrl+C copies them with the titles;
// Enter or a double-click chooses the current row.
class FinderTable : public QTableView {
    Q_OBJECT

public:
    FinderTable(FinderRowsModel* model, QWidget* parent = nullptr);

    FinderRowsModel* rows() const { return model_; }
    // The selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    // What Ctrl+C puts on the clipboard: the titles and the selected rows, tab-separated.
    QString selectedText() const;

signals:
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Columns as wide as their widest text (from the answer, found with the rows) and their
    // title, and as the rows in view: no row is measured beyond those.
    void sizeColumns();

    FinderRowsModel* model_;
};

// The tables and their titles, which the window shows its tests and the keyboard as its own.
struct FinderTableControls {
    FinderTable *needsTable, *matchesTable;
    QLabel *needsTitle, *matchesTitle, *matchesNote;
};

// The two tables and their titles, in a splitter: the needs at the left, the matches at the
// right.
class FinderTablesView : public QSplitter, public FinderTableControls {
    Q_OBJECT

public:
    explicit FinderTablesView(QWidget* parent);

    // The answer the tables show, or null before the first search.
    std::shared_ptr<const FinderAnswer> answer() const;
    // Both tables hold every row of their answer.
    bool filled() const;
    // Tables still taking their rows stop while the window is closed, and go on.
    void setPaused(bool paused);
    // The table with the focus, else both.
    FinderTables focused() const;

    // Shows `answer` in both tables and widens the needs' pane to its columns; returns the
    // answer shown before, for the caller to free.
    std::shared_ptr<const FinderAnswer> setAnswer(std::shared_ptr<const FinderAnswer> answer);
    // The titles for an answer of a channel list or of one channel, at `tolerance` ppm, and
    // the note over an empty table of matches.
    void setTitles(bool channelList, const QString& tolerance, bool noMatches);

signals:
    // One of the tables has taken its last row.
    void rowsFilled();
    void rowChosen(FinderTable* table, int row);

private:
    QVBoxLayout* addPane(QLabel*& title, FinderTable*& table, FinderRowsModel* model,
                         const char* name);
    void fitNeedsPane();

    FinderRowsModel *needsModel_, *matchesModel_;
};

}  // namespace xtal
