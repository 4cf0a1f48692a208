// The results table: six columns of texts under one header row, with its row cursor.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xtal {

inline constexpr int kColCount = 6;
inline constexpr int kDefaultColWidth = 85;
inline constexpr int32_t kDefaultTableRows = 5;
inline constexpr int kRowHeight = 24;

// The table's font, read as a whole by the printout. Height is in pixels at 96 dpi
// (negative: character height), Size in points, Orientation in tenths of a degree.
struct TableFont {
    std::string Name = "Tahoma";
    int Height = -13;
    int Size = 10;
    int Orientation = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// What changed since the last takeChanges(), so a view can update without a reset.
struct TableChanges {
    bool header = false;    // titles in row 0
    bool widths = false;    // column widths
    int32_t firstRow = -1;  // data rows whose texts changed (inclusive range), -1 if none
    int32_t lastRow = -1;
};

using RowTexts = std::array<std::string_view, kColCount>;

// Texts are stored compactly (one pooled record per row) because a crystal list may add
// a million rows, and the window and the printout both read them from here.
class ResultsTable {
public:
    ResultsTable();

    int colCount() const { return kColCount; }
    int colWidth(int c) const { return widths_[static_cast<std::size_t>(c)]; }
    void setColWidth(int c, int width);

    // The table row count, header row included. Lowering it hides rows without erasing
    // their texts.
    int32_t rowCount() const { return rowCount_; }
    void setRowCount(int32_t n);

    // Any column 0..5 and any row >= 0; the empty text where never written.
    std::string_view cell(int c, int32_t r) const;
    // All six texts of a row at once (cheaper than six cell() calls).
    RowTexts row(int32_t r) const;
    void setCell(int c, int32_t r, std::string_view text);
    void setRow(int32_t r, const RowTexts& texts);

    const TableFont& font() const { return font_; }

    TableChanges takeChanges();

    // The row cursor: the row the next append fills. 0 until the window's set-up.
    int32_t RowCount = 0;

private:
    void markRow(int32_t r);
    std::string_view rowCell(uint64_t ref, int c) const;
    RowTexts rowRecord(uint64_t ref) const;
    void dropTrailingEmptyRows();

    std::array<int, kColCount> widths_;
    std::array<std::string, kColCount> titles_;
    int32_t rowCount_ = kDefaultTableRows;
    // Row records live in chunks that never move, so the pool grows without copying and
    // without a doubling peak. rows_[r - 1] is (chunk << 32 | offset) of row r's record,
    // or kEmptyRow.
    struct Chunk {
        std::unique_ptr<char[]> data;
        uint32_t size = 0;
        uint32_t used = 0;
    };
    const char* recordAt(uint64_t ref) const;
    uint64_t storeRecord(const RowTexts& texts);

    std::vector<uint64_t> rows_;
    std::vector<Chunk> chunks_;
    TableFont font_;
    TableChanges changes_;
};

// The column titles and widths after the set-up.
extern const std::array<const char*, kColCount> kColumnTitles;
extern const std::array<int, kColCount> kColumnWidths;

// Set-up: widths and titles, column by column. Touches neither rows nor the cursor.
void OpenUpStringGrid(ResultsTable& t);
// Append: writes the six texts at the cursor, advances it, grows the table by one row.
void AddRowToStringGrid(ResultsTable& t, const RowTexts& texts);
// Clear: empties rows 1..rowCount-1, shrinks the table to 2 rows, cursor back to 1.
void ClearStringGrid(ResultsTable& t);

}  // namespace xtal
