// The crystal list run.
#include "crystal_list.h"

namespace xtal {

void runCrystalList(CrystalListReader& reader, const ListRunSettings& settings, ResultsTable& table,
                    ListRunState& state, const TFormatSettings& fs,
                    const RowAppendedFn& onRowAppended) {
    state.anyLineRun = false;
    state.anyResults = false;
    state.lineNo = 0;
    state.rowsAppended = 0;
    state.emptyLineNo = 0;
    state.bytesAfterEnd.reset();

    // The band, multiplier and mode stay the same for the whole run: read them once. A bad
    // one still surfaces at the first line, after that line's crystal text, as it would.
    const PlanSettings plan = preparePlanSettings(settings.lower, settings.upper,
                                                  settings.multiplier, settings.comboNo, fs);

    // Lines are read beside the crystal field and swapped in, so a read that fails half-way
    // through a line leaves the field showing the last line run; the two buffers keep their
    // capacity, so a run of short lines allocates nothing per line.
    std::string line;
    line.reserve(64);
    int64_t lineNo = 0;
    while (reader.nextLine(line)) {
        ++lineNo;
        state.crystal.swap(line);
        state.anyLineRun = true;
        state.lineNo = lineNo;
        PlanResult result =
            calculateSingle(state.crystal, plan, table, fs);  // throws with nothing changed
        for (std::size_t i = 0; i < state.fields.size(); ++i)
            state.fields[i].swap(result.fields[i]);
        state.anyResults = true;
        if (result.OKtoPrint) {
            ++state.rowsAppended;
            if (onRowAppended) onRowAppended(table, table.RowCount - 1);
        }
    }
    if (reader.endedAtEmptyLine()) {
        state.emptyLineNo = lineNo + 1;
        state.bytesAfterEnd = reader.bytesAfterEnd();
    }
    reader.close();
}

void runCrystalList(const std::string& path, const ListRunSettings& settings, ResultsTable& table,
                    ListRunState& state, const TFormatSettings& fs,
                    const RowAppendedFn& onRowAppended) {
    // A list that cannot be opened has run no line: the state says so, not the last run.
    state.anyLineRun = false;
    state.anyResults = false;
    state.lineNo = 0;
    state.rowsAppended = 0;
    CrystalListReader reader(path);  // closed on every way out
    runCrystalList(reader, settings, table, state, fs, onRowAppended);
}

}  // namespace xtal
