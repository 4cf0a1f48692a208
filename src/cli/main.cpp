// xtalplan-cli: the crystal calculation without a window, for scripts and checks.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_list.h"
#include "errors.h"
#include "freq_plan.h"
#include "number_text.h"
#include "results_table.h"

namespace {

constexpr const char* kUsage =
    "Usage: xtalplan-cli [options] CRYSTAL...\n"
    "       xtalplan-cli [options] --file PATH\n"
    "\n"
    "Runs \"Calculate single\" for each crystal frequency text (MHz) in turn, or for each\n"
    "line of a crystal list file, and prints every row it adds to the results table:\n"
    "the six cell texts joined by tabs.\n"
    "\n"
    "Options:\n"
    "  --multiplier TEXT         crystal multiplier (default 12)\n"
    "  --lower TEXT              lowest test frequency, MHz (default 430)\n"
    "  --upper TEXT              upper test frequency, MHz (default 450)\n"
    "  --show-all                show every value, not only those inside the band\n"
    "  --decimal-separator C     decimal separator (default: the user's locale)\n"
    "  --file PATH               run a crystal list file (one frequency a line)\n"
    "  --header                  print the column titles first\n"
    "  --help                    show this text\n"
    "  --                        end of options (for crystal texts starting with -)\n"
    "\n"
    "On an error the message goes to standard error and the exit status is 1.\n";

// Output goes out in large blocks: a million-row run must not make a system call a row.
class Out {
public:
    ~Out() { flush(); }
    void put(std::string_view s) {
        buf_.append(s);
        if (buf_.size() >= 1 << 16) flush();
    }
    void put(char c) { buf_.push_back(c); }
    void flush() {
        if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), stdout);
        buf_.clear();
        std::fflush(stdout);
    }

private:
    std::string buf_;
};

void putRow(Out& out, const xtal::ResultsTable& table, int32_t row) {
    const xtal::RowTexts texts = table.row(row);
    for (int c = 0; c < xtal::kColCount; ++c) {
        if (c) out.put('\t');
        out.put(texts[static_cast<std::size_t>(c)]);
    }
    out.put('\n');
}

// Decodes exactly one UTF-8 code point; 0 when the text is anything else.
char32_t singleCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = b0 < 0x80         ? 1
                      : (b0 >> 5) == 6  ? 2
                      : (b0 >> 4) == 14 ? 3
                      : (b0 >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || s.size() != len) return 0;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b >> 6) != 2) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "xtalplan-cli: %s\n\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string multiplier = "12", lower = "430", upper = "450";
    int32_t comboNo = -1;
    bool header = false;
    bool separatorGiven = false;
    char32_t separator = U'.';
    std::vector<std::string_view> crystals;
    std::string file;
    bool fileGiven = false;

    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
            crystals.push_back(a);
            continue;
        }
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--") {
            optionsDone = true;
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--multiplier") {
            if (!value(multiplier)) return usageError("--multiplier needs a value");
        } else if (a == "--lower") {
            if (!value(lower)) return usageError("--lower needs a value");
        } else if (a == "--upper") {
            if (!value(upper)) return usageError("--upper needs a value");
        } else if (a == "--file") {
            if (!value(file)) return usageError("--file needs a path");
            fileGiven = true;
        } else if (a == "--show-all") {
            comboNo = 1;
        } else if (a == "--header") {
            header = true;
        } else if (a == "--decimal-separator") {
            std::string sep;
            if (!value(sep)) return usageError("--decimal-separator needs a value");
            separator = singleCodePoint(sep);
            if (separator == 0) return usageError("--decimal-separator takes one character");
            separatorGiven = true;
        } else if (a.substr(0, 2) == "--") {
            return usageError("unknown option " + std::string(a));
        } else {
            // A negative crystal such as -36.8 is a number, not an option.
            crystals.push_back(a);
        }
    }
    if (fileGiven && !crystals.empty()) return usageError("give crystals or --file, not both");
    if (!fileGiven && crystals.empty()) return usageError("no crystal frequency given");

    xtal::FormatSettings.setDecimalSeparator(separatorGiven ? separator
                                                            : xtal::localeDecimalSeparator());

    xtal::ResultsTable table;
    xtal::OpenUpStringGrid(table);
    table.RowCount = 1;

    Out out;
    if (header) putRow(out, table, 0);
    try {
        if (fileGiven) {
            const xtal::ListRunSettings settings{lower, upper, multiplier, comboNo};
            xtal::ListRunState state;
            // Rows are printed as they come and the table is emptied now and then, so a
            // list of any length runs in constant memory.
            xtal::runCrystalList(file, settings, table, state, xtal::FormatSettings,
                                 [&out](xtal::ResultsTable& t, int32_t row) {
                                     putRow(out, t, row);
                                     if (row >= 16384) xtal::ClearStringGrid(t);
                                 });
        }
        for (std::string_view crystal : crystals) {
            const xtal::PlanInput in{crystal, lower, upper, multiplier, comboNo};
            const int32_t before = table.RowCount;
            xtal::calculateSingle(in, table);
            if (table.RowCount != before) putRow(out, table, before);
        }
    } catch (const xtal::Error& e) {
        out.flush();
        const std::string text = xtal::errorBoxText(e.message()) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 1;
    }
    return 0;
}
