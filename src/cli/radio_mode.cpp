// A radio on the command line: --radio from the radios file or --tx/--rx typed in; the channels
// a radio gives for crystals (its formulas applied to a can's stamp), and --list-radios.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_finder.h"
#include "crystal_formula.h"
#include "crystal_list.h"
#include "modes.h"
#include "number_text.h"
#include "radios_file.h"
#include "row_writer.h"

namespace cli {

namespace {

// A formula typed as an option's value, read with the rows' decimal separator.
xtal::CrystalFormula formulaOption(const char* name, const std::string& text) {
    try {
        return xtal::readFormula(text, xtal::FormatSettings);
    } catch (const xtal::Error& e) {
        throw UsageError{std::string(name) + ": " + e.message()};
    }
}

// The radios file the options name: --radios, else the one in the user's settings.
std::string radiosPath(const Options& o) {
    if (o.radios) return *o.radios;
    std::string path = xtal::defaultRadiosPath();
    if (path.empty())
        throw InputFault{o.radio ? "--radio" : "--list-radios",
                         "no radios file: neither XDG_CONFIG_HOME nor HOME is set; name one "
                         "with --radios"};
    return path;
}

xtal::RadiosFile readRadios(const std::string& path) {
    try {
        return xtal::readRadiosFile(path);
    } catch (const xtal::RadiosFileError& e) {
        throw InputFault{"", e.message()};  // the message names the file and the line
    }
}

// One chain of a radio as the decode rows name it.
struct DecodeChain {
    std::string_view role;
    xtal::CrystalFormula formula;
};

constexpr std::array<xtal::RowColumn, 4> kDecodeColumns = {{
    {"Crystal", "crystal", false},
    {"Role", "role", false},
    {"Formula", "formula", false},
    {"Channel", "channel", true},
}};

// The decode rows of one crystal text after another: a row for each chain.
class DecodeRows {
public:
    DecodeRows(const Options& o, const ChosenRadio& radio, Out& out)
        : writer_(o.format, kDecodeColumns, {}, xtal::FormatSettings.separator()), out_(out) {
        if (radio.tx) chains_.push_back({"TX", *radio.tx});
        if (radio.rx) chains_.push_back({"RX", *radio.rx});
        for (DecodeChain& c : chains_) texts_.push_back(xtal::formulaText(c.formula));
        writer_.header(out.buffer(), o.header);
    }

    // Throws xtal::Error for a crystal that is no number, or below 1 Hz, or whose channel is
    // beyond a double; `context` names where it stands, for the warnings.
    void put(std::string_view crystalText, const std::string& context) {
        const double crystal = xtal::readDouble(crystalText);
        if (crystal < xtal::kLeastFinderMHz)
            throw xtal::Error("'" + std::string(crystalText) +
                              "' is not a crystal frequency of 1 Hz or more");
        for (std::size_t i = 0; i < chains_.size(); ++i) {
            const double channel = xtal::formulaOutput(chains_[i].formula, crystal);
            // An offset larger than the chain's product gives no channel at all; a row of
            // "-9.3" would read as one.
            if (channel < xtal::kLeastFinderMHz) {
                std::string line = std::string(kName) + ": ";
                if (!context.empty()) line += shown(context) + ": ";
                putLine(line + "warning: " + shown(crystalText) + ": " +
                        std::string(chains_[i].role) + " " + texts_[i] + " gives " +
                        xtal::FloatToStr(channel) + " MHz, below 1 Hz; its row is left out\n");
                continue;
            }
            const std::string channelText = xtal::hertzText(channel);
            const std::array<std::string_view, 4> cells = {crystalText, chains_[i].role, texts_[i],
                                                           channelText};
            writer_.row(out_.buffer(), cells);
        }
        out_.maybeFlush();
    }

    Out& out() { return out_; }

private:
    const xtal::RowWriter writer_;
    Out& out_;
    std::vector<DecodeChain> chains_;
    std::vector<std::string> texts_;
};

int decodeList(const Options& o, xtal::CrystalListReader& reader, DecodeRows& rows) {
    xtal::ListRunState state;
    std::string line;
    try {
        reader.setBeforeStreamRead([&rows] { rows.out().flush(); });
        while (reader.nextLine(line)) {
            ++state.lineNo;
            rows.put(line, lineContext(*o.file, state.lineNo));
        }
        if (reader.endedAtEmptyLine()) {
            state.emptyLineNo = state.lineNo + 1;
            state.bytesAfterEnd = reader.bytesAfterEnd();
        }
        reader.close();
    } catch (const xtal::EInOutError& e) {
        rows.out().flush();
        reportError(*o.file, e);
        return 1;
    } catch (const xtal::Error& e) {
        rows.out().flush();
        reportError(lineContext(*o.file, state.lineNo), e);
        return 1;
    }
    warnListEnd(*o.file, state);
    return 0;
}

// A number of the radios file with the user's separator; empty when not given.
std::string numberCell(const std::optional<double>& value) {
    return value ? xtal::FloatToStr(*value) : std::string();
}

// Stands for "not given" in a JSON row. The texts come from a TOML file, which is UTF-8, so
// no value can be this byte.
constexpr std::string_view kNotGiven = "\xff";

constexpr std::array<xtal::RowColumn, 10> kRadioColumns = {{
    {"Name", "name", false},
    {"TX formula", "tx", false},
    {"RX formula", "rx", false},
    {"Lower", "lower", true},
    {"Upper", "upper", true},
    {"Pull ppm", "pull_ppm", true},
    {"Holder", "holder", false},
    {"Load", "load", false},
    {"Overtone", "overtone", false},
    {"Calibration", "calibration", false},
}};

}  // namespace

std::optional<ChosenRadio> chooseRadio(const Options& o) {
    if (!radioGiven(o)) return std::nullopt;
    ChosenRadio chosen;
    if (!o.radio) {
        if (o.tx) chosen.tx = formulaOption("--tx", *o.tx);
        if (o.rx) chosen.rx = formulaOption("--rx", *o.rx);
        return chosen;
    }
    const std::string path = radiosPath(o);
    const xtal::RadiosFile file = readRadios(path);
    const xtal::Radio* radio = xtal::findRadio(file, *o.radio);
    if (!radio) throw InputFault{path, "no radio named '" + *o.radio + "'"};
    chosen.tx = radio->tx;
    chosen.rx = radio->rx;
    chosen.pullPpm = radio->pullPpm;
    return chosen;
}

std::vector<xtal::FinderChain> radioChains(const ChosenRadio& radio) {
    std::vector<xtal::FinderChain> chains;
    if (radio.tx) chains.push_back({true, double(radio.tx->multiplier), radio.tx->offset});
    if (radio.rx) chains.push_back({false, double(radio.rx->multiplier), radio.rx->offset});
    return chains;
}

int runDecode(const Options& o, Out& out) {
    const std::optional<ChosenRadio> radio = chooseRadio(o);
    // The list is opened before anything is written: one that cannot be opened prints nothing.
    std::optional<xtal::CrystalListReader> reader;
    if (!openCrystalList(o, reader)) return 1;
    DecodeRows rows(o, *radio, out);
    if (reader) return decodeList(o, *reader, rows);
    for (const std::string& crystal : o.crystals) {
        try {
            rows.put(crystal, "");
        } catch (const xtal::Error& e) {
            out.flush();
            reportError("", e);
            return 1;
        }
    }
    return 0;
}

int runListRadios(const Options& o, Out& out) {
    const std::string path = radiosPath(o);
    const xtal::RadiosFile file = readRadios(path);
    const bool json = o.format == xtal::RowFormat::Json;
    const xtal::RowWriter writer(o.format, kRadioColumns, json ? kNotGiven : std::string_view(),
                                 xtal::FormatSettings.separator());
    writer.header(out.buffer(), o.header);
    for (const xtal::Radio& r : file.radios) {
        const std::array<std::string, 10> texts = {
            r.name,
            r.tx ? xtal::formulaText(*r.tx) : std::string(),
            r.rx ? xtal::formulaText(*r.rx) : std::string(),
            numberCell(r.lower),
            numberCell(r.upper),
            xtal::FloatToStr(r.pullPpm),
            r.holder,
            r.load,
            r.overtone,
            r.calibration,
        };
        std::array<std::string_view, 10> cells;
        for (std::size_t i = 0; i < texts.size(); ++i)
            cells[i] = json && texts[i].empty() ? kNotGiven : std::string_view(texts[i]);
        writer.row(out.buffer(), cells);
        out.maybeFlush();
    }
    return 0;
}

}  // namespace cli
