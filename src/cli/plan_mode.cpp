// The plan mode of xtalplan-cli: "Calculate single" for crystals given as arguments or for
// each line of a crystal list, every row printed as it comes.
#include <optional>
#include <string>
#include <string_view>

#include "crystal_finder.h"
#include "crystal_list.h"
#include "freq_plan.h"
#include "input.h"
#include "modes.h"
#include "number_text.h"
#include "results_table.h"
#include "row_writer.h"

namespace cli {

namespace {

// Without the error's message, which would quote the whole text (a line of megabytes).
bool readsAsNumber(std::string_view text) {
    xtal::Extended value = 0;
    if (!xtal::TryStrToFloat(text, value)) return false;
    try {
        xtal::storeDouble(value);
        return true;
    } catch (const xtal::Error&) {
        return false;
    }
}

// The option whose text fails first in the plan's reading order, for the error's context;
// empty when the options are all numbers (the crystal is the one at fault then).
std::string badPlanOption(const Options& o) {
    if (!readsAsNumber(o.lower)) return "--lower";
    if (!readsAsNumber(o.upper)) return "--upper";
    if (!readsAsNumber(o.multiplier)) return "--multiplier";
    return {};
}

// The context of a plan error at a crystal: the crystal itself when it is no number, else
// the option at fault, else the crystal again (its product with the multiplier overflowed).
std::string planErrorContext(const Options& o, std::string_view crystal,
                             const std::string& crystalContext) {
    if (!readsAsNumber(crystal)) return crystalContext;
    std::string option = badPlanOption(o);
    return option.empty() ? crystalContext : option;
}

}  // namespace

// The plan's list ends at its first empty line and nothing after it is read: a stream may go
// on for ever, or wait. What follows is told in bytes where the file's size gives them.
void warnListEnd(const std::string& path, const xtal::ListRunState& state) {
    if (state.emptyLineNo <= 0) return;
    std::string rest = "anything after it was not read";
    if (state.bytesAfterEnd) {
        const uint64_t n = *state.bytesAfterEnd;
        if (n == 0) return;
        rest = std::to_string(n) + (n == 1 ? " byte after it was" : " bytes after it were") +
               " not read";
    }
    putLine(std::string(kName) + ": " + shown(lineContext(path, state.emptyLineNo)) +
            ": warning: the list ends at this empty line; " + rest + "\n");
}

void checkPlanMultiplier(const Options& o) {
    if (o.mode != Mode::Plan || !o.multiplierGiven || readsAsNumber(o.multiplier)) return;
    if (xtal::splitNumberList(o.multiplier).size() > 1)
        throw UsageError{"--multiplier takes one multiplier; a list needs --find"};
}

namespace {

// The results table the plan fills, and the writer that prints each row it adds.
struct PlanRows {
    PlanRows(const Options& o, Out& out)
        : writer(o.format, xtal::kPlanColumns, xtal::kNotApplicable,
                 xtal::FormatSettings.separator()),
          out(out) {
        xtal::OpenUpStringGrid(table);
        table.RowCount = 1;
    }
    void put(int32_t row) {
        const xtal::RowTexts texts = table.row(row);
        writer.row(out.buffer(), texts);
        out.maybeFlush();
    }

    const xtal::RowWriter writer;
    xtal::ResultsTable table;
    Out& out;
};

int planList(const Options& o, xtal::CrystalListReader& reader, PlanRows& rows) {
    Out& out = rows.out;
    const xtal::ListRunSettings settings{o.lower, o.upper, o.multiplier, o.comboNo};
    xtal::ListRunState state;
    try {
        // The rows so far go out before the run waits for more of a stream.
        reader.setBeforeStreamRead([&out] { out.flush(); });
        // Rows are printed as they come and the table is emptied now and then, so a list
        // of any length runs in constant memory.
        xtal::runCrystalList(reader, settings, rows.table, state, xtal::FormatSettings,
                             [&](xtal::ResultsTable& t, int32_t row) {
                                 rows.put(row);
                                 if (row >= 16384) xtal::ClearStringGrid(t);
                             });
        warnListEnd(*o.file, state);
    } catch (const xtal::EInOutError& e) {
        out.flush();
        reportError(*o.file, e);
        return 1;
    } catch (const xtal::Error& e) {
        out.flush();
        reportError(planErrorContext(o, state.crystal, lineContext(*o.file, state.lineNo)), e);
        return 1;
    }
    return 0;
}

int planCrystals(const Options& o, PlanRows& rows) {
    const xtal::PlanSettings settings =
        xtal::preparePlanSettings(o.lower, o.upper, o.multiplier, o.comboNo);
    for (const std::string& crystal : o.crystals) {
        const int32_t before = rows.table.RowCount;
        try {
            xtal::calculateSingle(crystal, settings, rows.table);
        } catch (const xtal::Error& e) {
            rows.out.flush();
            reportError(planErrorContext(o, crystal, ""), e);
            return 1;
        }
        if (rows.table.RowCount != before) rows.put(before);
    }
    return 0;
}

}  // namespace

bool openCrystalList(const Options& o, std::optional<xtal::CrystalListReader>& reader) {
    if (!o.file) return true;
    try {
        reader.emplace(openInput<xtal::CrystalListReader>(*o.file));
    } catch (const xtal::Error& e) {
        reportError(*o.file, e);
        return false;
    }
    return true;
}

int runPlan(const Options& o, Out& out) {
    PlanRows rows(o, out);
    // The titles wait until the list is open: a list that cannot be opened prints nothing.
    std::optional<xtal::CrystalListReader> reader;
    if (!openCrystalList(o, reader)) return 1;
    rows.writer.header(out.buffer(), o.header);
    return reader ? planList(o, *reader, rows) : planCrystals(o, rows);
}

}  // namespace cli
