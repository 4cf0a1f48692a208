// The results table's storage and its three operations.
#include "results_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace xtal {

namespace {

constexpr uint64_t kEmptyRow = std::numeric_limits<uint64_t>::max();

constexpr uint32_t kChunkSize = 1u << 20;

// A row record: six lengths as LEB128 varints, then the six texts.
char* putVarint(char* out, std::size_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
    return out;
}

std::size_t varintSize(std::size_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

std::size_t getVarint(const char*& p) {
    std::size_t v = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= static_cast<std::size_t>(b & 0x7f) << shift;
        if (b < 0x80) return v;
        shift += 7;
    }
}

}  // namespace

const std::array<const char*, kColCount> kColumnTitles = {
    "XTAL Freq", "TX Freq", "RX 10.7 low", "RX 10.7 High", "RX 21.4 Low", "RX 21.4 High"};
const std::array<int, kColCount> kColumnWidths = {75, 70, 90, 90, 90, 90};

ResultsTable::ResultsTable() {
    widths_.fill(kDefaultColWidth);
}

void ResultsTable::setColWidth(int c, int width) {
    widths_[static_cast<std::size_t>(c)] = width;
    changes_.widths = true;
}

void ResultsTable::setRowCount(int32_t n) {
    if (n == rowCount_) return;
    rowCount_ = n;
}

std::string_view ResultsTable::rowCell(uint64_t ref, int c) const {
    const char* p = recordAt(ref);
    std::size_t lens[kColCount];
    for (auto& l : lens) l = getVarint(p);
    for (int i = 0; i < c; ++i) p += lens[i];
    return {p, lens[c]};
}

const char* ResultsTable::recordAt(uint64_t ref) const {
    return chunks_[static_cast<std::size_t>(ref >> 32)].data.get() + (ref & 0xffffffffu);
}

uint64_t ResultsTable::storeRecord(const RowTexts& texts) {
    std::size_t need = 0;
    for (auto t : texts) need += varintSize(t.size()) + t.size();
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
        // A record larger than a chunk (a very long crystal line) gets a chunk of its own.
        const std::size_t size = std::max<std::size_t>(kChunkSize, need);
        if (size > UINT32_MAX) throw std::length_error("table row too long");
        chunks_.push_back(
            {std::unique_ptr<char[]>(new char[size]), static_cast<uint32_t>(size), 0});
    }
    Chunk& chunk = chunks_.back();
    const uint64_t ref = (static_cast<uint64_t>(chunks_.size() - 1) << 32) | chunk.used;
    char* p = chunk.data.get() + chunk.used;
    for (auto t : texts) p = putVarint(p, t.size());
    for (auto t : texts) {
        std::memcpy(p, t.data(), t.size());
        p += t.size();
    }
    chunk.used += static_cast<uint32_t>(need);
    return ref;
}

RowTexts ResultsTable::rowRecord(uint64_t ref) const {
    const char* p = recordAt(ref);
    std::size_t lens[kColCount];
    for (auto& l : lens) l = getVarint(p);
    RowTexts out;
    for (int c = 0; c < kColCount; ++c) {
        out[c] = {p, lens[c]};
        p += lens[c];
    }
    return out;
}

RowTexts ResultsTable::row(int32_t r) const {
    if (r < 0) return {};
    if (r == 0) {
        RowTexts out;
        for (int c = 0; c < kColCount; ++c) out[c] = titles_[static_cast<std::size_t>(c)];
        return out;
    }
    const auto i = static_cast<std::size_t>(r - 1);
    if (i >= rows_.size() || rows_[i] == kEmptyRow) return {};
    return rowRecord(rows_[i]);
}

std::string_view ResultsTable::cell(int c, int32_t r) const {
    if (c < 0 || c >= kColCount || r < 0) return {};
    if (r == 0) return titles_[static_cast<std::size_t>(c)];
    const auto i = static_cast<std::size_t>(r - 1);
    if (i >= rows_.size() || rows_[i] == kEmptyRow) return {};
    return rowCell(rows_[i], c);
}

void ResultsTable::setRow(int32_t r, const RowTexts& texts) {
    if (r == 0) {
        for (int c = 0; c < kColCount; ++c) titles_[static_cast<std::size_t>(c)] = texts[c];
        changes_.header = true;
        return;
    }
    const auto i = static_cast<std::size_t>(r - 1);
    if (i >= rows_.size()) {
        if (std::all_of(texts.begin(), texts.end(), [](auto t) { return t.empty(); })) return;
        rows_.resize(i + 1, kEmptyRow);
    }
    if (std::all_of(texts.begin(), texts.end(), [](auto t) { return t.empty(); })) {
        rows_[i] = kEmptyRow;
        dropTrailingEmptyRows();
    } else {
        // A rewritten row gets a new record; the old bytes stay until the table is
        // emptied, which only "Clear grid" does in practice.
        rows_[i] = storeRecord(texts);
    }
    markRow(r);
}

void ResultsTable::setCell(int c, int32_t r, std::string_view text) {
    if (c < 0 || c >= kColCount || r < 0) return;
    if (r == 0) {
        titles_[static_cast<std::size_t>(c)] = text;
        changes_.header = true;
        return;
    }
    // Copy the row out first: the new record is appended to the pool the old one lives in.
    std::array<std::string, kColCount> copy;
    RowTexts texts;
    for (int i = 0; i < kColCount; ++i) {
        copy[i] = (i == c) ? std::string(text) : std::string(cell(i, r));
        texts[i] = copy[i];
    }
    setRow(r, texts);
}

void ResultsTable::markRow(int32_t r) {
    if (changes_.firstRow < 0 || r < changes_.firstRow) changes_.firstRow = r;
    if (r > changes_.lastRow) changes_.lastRow = r;
}

void ResultsTable::dropTrailingEmptyRows() {
    while (!rows_.empty() && rows_.back() == kEmptyRow) rows_.pop_back();
    // Once no row holds text the records are garbage: give the memory back, but keep one
    // chunk and a modest row index, so a table cleared and refilled again and again (a
    // streaming front end) does not fault its pages in anew each time.
    if (rows_.empty()) {
        if (rows_.capacity() > 65536) rows_.shrink_to_fit();
        if (chunks_.size() > 1 || (!chunks_.empty() && chunks_.front().size != kChunkSize)) {
            chunks_.clear();
            chunks_.shrink_to_fit();
        } else if (!chunks_.empty()) {
            chunks_.front().used = 0;
        }
    }
}

TableChanges ResultsTable::takeChanges() {
    TableChanges c = changes_;
    changes_ = {};
    return c;
}

void OpenUpStringGrid(ResultsTable& t) {
    for (int c = 0; c < kColCount; ++c) {
        t.setColWidth(c, kColumnWidths[static_cast<std::size_t>(c)]);
        t.setCell(c, 0, kColumnTitles[static_cast<std::size_t>(c)]);
    }
}

void AddRowToStringGrid(ResultsTable& t, const RowTexts& texts) {
    t.setRow(t.RowCount, texts);
    t.RowCount += 1;
    t.setRowCount(t.rowCount() + 1);
}

void ClearStringGrid(ResultsTable& t) {
    const RowTexts empty{};
    for (int32_t r = 1; r <= t.rowCount() - 1; ++r) t.setRow(r, empty);
    t.setRowCount(2);
    t.RowCount = 1;
}

}  // namespace xtal
