// Saving the finder's tables.
#include "finder_save.h"

#include <QSaveFile>
#include <string>

#include "crystal_formula.h"
#include "finder_model.h"
#include "order_sheet.h"

namespace xtal {

namespace {

struct WriteFailed {};
struct Cancelled {};

}  // namespace

FinderSaveOutcome saveFinderTables(const FinderAnswer& answer, FinderTables tables,
                                   const QString& path, const std::atomic<bool>& cancel,
                                   std::atomic<int64_t>* written) {
    FinderSaveOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    int64_t total = 0;
    const auto drain = [&](std::string& out) {
        // A write may take part of the bytes (the disk fills up); the next one then fails
        // and says why.
        for (std::size_t done = 0; done < out.size();) {
            const qint64 n = file.write(out.data() + done, static_cast<qint64>(out.size() - done));
            if (n <= 0) throw WriteFailed();
            done += static_cast<std::size_t>(n);
        }
        total += static_cast<int64_t>(out.size());
        out.clear();
        if (written) written->store(total, std::memory_order_relaxed);
        if (cancel.load(std::memory_order_relaxed)) throw Cancelled();
    };
    try {
        std::string out;
        if (tables != FinderTables::Matches) {
            const FinderRows rows = answer.needRows();
            rows.write(out, RowFormat::Csv, true, answer.fs, drain);
            outcome.rows += static_cast<int64_t>(rows.size());
        }
        if (tables != FinderTables::Needs) {
            const FinderRows rows = answer.matchRows();
            rows.write(out, RowFormat::Csv, true, answer.fs, drain);
            outcome.rows += static_cast<int64_t>(rows.size());
        }
        drain(out);
        // The buffered rest now, while the reason for a failure can still be asked: commit()
        // forgets it.
        if (!file.flush()) throw WriteFailed();
    } catch (const Cancelled&) {
        outcome.cancelled = true;
        return outcome;  // the temporary file goes with `file`; the old one stays
    } catch (const WriteFailed&) {
        outcome.error = file.errorString();
        return outcome;
    }
    if (!file.commit()) outcome.error = file.errorString();
    return outcome;
}

OrderSheetPrintout orderSheetPrintout(const FinderAnswer& answer) {
    const FinderAnswer::Order& order = *answer.order;
    const Radio& radio = order.radio;
    const TFormatSettings& fs = answer.fs;
    OrderSheetPrintout p;
    p.title = radio.name.empty() ? "Formulas" : radio.name;

    std::string formulas;
    const auto add = [](std::string& line, const std::string& part) {
        if (!line.empty()) line += ", ";
        line += part;
    };
    if (radio.tx) add(formulas, "TX f = " + formulaText(*radio.tx, fs));
    if (radio.rx) add(formulas, "RX f = " + formulaText(*radio.rx, fs));
    formulas += "; pull within " + FloatToStr(answer.finder->settings().tolerancePpm, fs) + " ppm";
    p.heading.push_back(formulas);

    std::string notes;
    if (radio.lower && radio.upper)
        add(notes,
            "band " + FloatToStr(*radio.lower, fs) + "-" + FloatToStr(*radio.upper, fs) + " MHz");
    for (const auto& [name, value] :
         {std::pair{"holder", &radio.holder}, std::pair{"load", &radio.load},
          std::pair{"overtone", &radio.overtone}, std::pair{"calibration", &radio.calibration}})
        if (!value->empty()) add(notes, std::string(name) + " " + *value);
    if (!notes.empty()) {
        notes[0] = static_cast<char>(notes[0] - 'a' + 'A');
        p.heading.push_back(notes);
    }

    const OrderSheetRows rows = answer.orderRows();
    for (const RowColumn& c : rows.columns()) {
        p.columns.emplace_back(c.title);
        p.rightAligned.push_back(c.number);
    }
    p.rows.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) p.rows.push_back(rows.cells(r, fs));
    p.summary = rows.summaryText();
    return p;
}

FinderSaveOutcome saveOrderSheet(const FinderAnswer& answer, SaveType type,
                                 const SavedPrintoutPage& page, const QString& path) {
    FinderSaveOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    const OrderSheetRows rows = answer.orderRows();
    if (type == SaveType::Pdf) {
        writeLayoutPdf(file, page, [&](MeasuringSurface& surface) {
            printOrderSheet(orderSheetPrintout(answer), surface);
        });
    } else {
        std::string out;
        rows.write(out, type == SaveType::Csv ? RowFormat::Csv : RowFormat::Tsv, true, answer.fs);
        if (file.write(out.data(), static_cast<qint64>(out.size())) !=
            static_cast<qint64>(out.size())) {
            outcome.error = file.errorString();
            return outcome;
        }
    }
    // The buffered rest now, while the reason for a failure can still be asked.
    if (!file.flush() || !file.commit()) {
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.rows = static_cast<int64_t>(rows.size());
    return outcome;
}

}  // namespace xtal
