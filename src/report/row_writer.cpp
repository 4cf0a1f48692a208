// The row writer: tab-separated, CSV and JSON Lines.
#include "row_writer.h"

#include <cstdio>
#include <vector>

namespace xtal {

namespace {

bool csvNeedsQuotes(std::string_view s) {
    return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

void putCsvField(std::string& out, std::string_view s) {
    if (!csvNeedsQuotes(s)) {
        out.append(s);
        return;
    }
    out.push_back('"');
    for (const char c : s) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void putJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out.append(esc);
        } else {
            out.push_back(c);  // the texts are UTF-8, which JSON takes as it stands
        }
    }
    out.push_back('"');
}

}  // namespace

const std::array<RowColumn, kColCount> kPlanColumns = {{
    {kColumnTitles[0], "crystal"},
    {kColumnTitles[1], "tx"},
    {kColumnTitles[2], "rx_10_7_low"},
    {kColumnTitles[3], "rx_10_7_high"},
    {kColumnTitles[4], "rx_21_4_low"},
    {kColumnTitles[5], "rx_21_4_high"},
}};

std::optional<RowFormat> rowFormatByName(std::string_view name) {
    if (name == "tsv") return RowFormat::Tsv;
    if (name == "csv") return RowFormat::Csv;
    if (name == "json") return RowFormat::Json;
    return std::nullopt;
}

RowWriter::RowWriter(RowFormat format, std::span<const RowColumn> columns,
                     std::string_view notApplicable)
    : format_(format), columns_(columns), notApplicable_(notApplicable) {}

void RowWriter::header(std::string& out, bool asked) const {
    if (format_ == RowFormat::Json || (format_ == RowFormat::Tsv && !asked)) return;
    std::vector<std::string_view> titles;
    for (const RowColumn& c : columns_) titles.push_back(c.title);
    put(out, titles, true);
}

void RowWriter::row(std::string& out, std::span<const std::string_view> cells) const {
    put(out, cells, false);
}

void RowWriter::put(std::string& out, std::span<const std::string_view> cells, bool titles) const {
    auto missing = [&](std::string_view s) {
        return !titles && !notApplicable_.empty() && s == notApplicable_;
    };
    switch (format_) {
        case RowFormat::Tsv:
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) out.push_back('\t');
                out.append(cells[i]);
            }
            out.push_back('\n');
            break;
        case RowFormat::Csv:
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) out.push_back(',');
                if (!missing(cells[i])) putCsvField(out, cells[i]);
            }
            out.append("\r\n");
            break;
        case RowFormat::Json:
            out.push_back('{');
            for (std::size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
                if (i) out.push_back(',');
                putJsonString(out, columns_[i].key);
                out.push_back(':');
                if (missing(cells[i])) {
                    out.append("null");
                } else {
                    putJsonString(out, cells[i]);
                }
            }
            out.append("}\n");
            break;
    }
}

}  // namespace xtal
