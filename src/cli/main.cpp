// xtalplan-cli: the crystal calculation without a window, for scripts and checks: the plan for
// crystals or a crystal list, and the crystal finder for a wanted channel or a radio's channel
// list. Options and wiring only; the rules live in calc/, batch/, find/ and report/.
#include <getopt.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_list.h"
#include "crystal_finder.h"
#include "crystal_list.h"
#include "display_text.h"
#include "errors.h"
#include "finder_rows.h"
#include "finder_search.h"
#include "freq_plan.h"
#include "number_text.h"
#include "results_table.h"
#include "row_writer.h"
#include "utf8.h"

namespace {

constexpr const char* kName = "xtalplan-cli";

constexpr const char* kUsage =
    "Usage: xtalplan-cli [options] CRYSTAL...\n"
    "       xtalplan-cli [options] --file PATH|-\n"
    "       xtalplan-cli [options] --find TARGET [--file BOX|-]\n"
    "       xtalplan-cli [options] --channels LIST [--file BOX|-]\n"
    "\n"
    "Runs \"Calculate single\" for each crystal frequency text (MHz) in turn, or for each\n"
    "line of a crystal list file, and prints every row it adds to the results table:\n"
    "the six cell texts joined by tabs.\n"
    "With --find it prints the crystal that puts each multiplier's transmitter or\n"
    "receiver on the channel TARGET (MHz), or, with --file, the crystals of the box\n"
    "that come within the tolerance of one, the least pull first. With --channels it\n"
    "does the same for every channel of a channel list, channel by channel, each row\n"
    "starting with the channel's name and channel.\n"
    "\n"
    "Options:\n"
    "  -m, --multiplier TEXT     crystal multiplier (default 12); with --find or\n"
    "                            --channels a list of whole numbers, such as 9,12,18\n"
    "                            (default 1,2,3,4,6,8,9,12,16,18,24,27,32,36)\n"
    "  -l, --lower TEXT          lowest test frequency, MHz (default 430)\n"
    "  -u, --upper TEXT          upper test frequency, MHz (default 450)\n"
    "  -a, --show-all            show every value, not only those inside the band\n"
    "      --decimal-separator C decimal separator (default: the user's locale)\n"
    "  -f, --file PATH           run a crystal list file (one frequency a line);\n"
    "                            with --find or --channels, the crystal box to\n"
    "                            search (a frequency, a unit and a label a line);\n"
    "                            - reads standard input\n"
    "      --find TARGET         find crystals for the channel TARGET, MHz\n"
    "      --channels LIST       find crystals for every channel of the file LIST:\n"
    "                            CHIRP's CSV export, or FREQ [SHIFT] [NAME] a line\n"
    "      --if LIST             the finder's receiver IFs, MHz (default 10.7,21.4)\n"
    "      --shift MHZ           --find: repeater shift; the transmitter is sought on\n"
    "                            TARGET + MHZ, the receiver on TARGET (default 0)\n"
    "  -t, --tolerance PPM       the finder with --file: how far a crystal may be\n"
    "                            pulled (default 50, at most 100000)\n"
    "      --best N              the finder with --file: keep only the N matches of\n"
    "                            least pull of each channel and role (default: all)\n"
    "      --format FORMAT       tsv (default), csv or json (JSON Lines)\n"
    "      --header              print the column titles first (tsv; csv always\n"
    "                            has them)\n"
    "  -h, --help                show this text\n"
    "  -V, --version             show the program's name and version\n"
    "  --                        end of options (for crystal texts starting with -)\n"
    "\n"
    "List items are separated by commas, or by semicolons when the decimal separator\n"
    "is a comma (--if 10,7;45).\n"
    "On an error the message goes to standard error and the exit status is 1;\n"
    "on a usage error it is 2.\n";

// A failed write of standard output (a full disk, a closed pipe with SIGPIPE ignored).
struct WriteFailed {
    int err;
};

// Output goes out in large blocks: a million-row run must not make a system call a row.
class Out {
public:
    std::string& buffer() { return buf_; }
    void maybeFlush() {
        if (buf_.size() >= 1 << 16) flush();
    }
    void put(std::string_view s) {
        buf_.append(s);
        maybeFlush();
    }
    // Throws WriteFailed when the text cannot be written.
    void flush() {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), stdout) != buf_.size())
            throw WriteFailed{errno};
        buf_.clear();
        if (std::fflush(stdout) != 0) throw WriteFailed{errno};
    }
    // The last flush, and the close that reports what the system could only say then.
    void finish() {
        flush();
        if (std::fclose(stdout) != 0) throw WriteFailed{errno};
    }

private:
    std::string buf_;
};

void putLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// What goes to standard error quotes the input (a line, an argument, a path): shown through
// displayText, so no byte of it reaches the terminal as a control and no line floods it.
std::string shown(std::string_view text) {
    return xtal::displayText(text);
}

// The error's message as the error box shows it, after its context ("PATH:LINE", "--lower",
// nothing for a crystal given as an argument).
void reportError(const std::string& context, const xtal::Error& e) {
    std::string line = std::string(kName) + ": ";
    if (!context.empty()) line += shown(context) + ": ";
    line += shown(e.message());
    if (xtal::errorBoxAddsFullStop(e.message())) line += '.';
    putLine(line + "\n");
}

int usageError(const std::string& why) {
    putLine(std::string(kName) + ": " + shown(why) + "\nTry '" + kName + " --help'.\n");
    return 2;
}

// Decodes exactly one UTF-8 code point; 0 when the text is anything else (an overlong form
// or a surrogate included: "\xC0\xAE" is no full stop).
char32_t singleCodePoint(std::string_view s) {
    return xtal::singleUtf8CodePoint(s);
}

// The separator's text, for messages.
std::string separatorText(char32_t c) {
    xtal::TFormatSettings fs;
    fs.setDecimalSeparator(c);
    return std::string(fs.separator());
}

// The decimal separator of the rows: the option's, else the locale's. A character that would
// corrupt a row (28e7 for 28.7, a tab or a line end inside a row) is a usage error; returns
// -1 to go on, else the exit status.
int chooseSeparator(const std::optional<char32_t>& given) {
    if (given) {
        xtal::FormatSettings.setDecimalSeparator(*given);
        return -1;
    }
    const char32_t sep = xtal::localeDecimalSeparator();
    if (const char* fault = xtal::decimalSeparatorFault(sep)) {
        return usageError("the locale '" + xtal::localeNumericName() + "' has '" +
                          separatorText(sep) + "' as its decimal separator: " + fault +
                          " cannot be the decimal separator; give one with --decimal-separator");
    }
    xtal::FormatSettings.setDecimalSeparator(sep);
    return -1;
}

// Without the error's message, which would quote the whole text (a line of megabytes).
bool readsAsNumber(std::string_view text) {
    long double value = 0;
    if (!xtal::TryStrToFloat(text, value)) return false;
    try {
        xtal::storeDouble(value);
        return true;
    } catch (const xtal::Error&) {
        return false;
    }
}

struct Options {
    std::string multiplier = "12", lower = "430", upper = "450", tolerance = "50";
    std::optional<std::string> ifs, shift;
    bool multiplierGiven = false, lowerGiven = false, upperGiven = false, toleranceGiven = false;
    int32_t comboNo = -1;
    bool header = false;
    std::optional<char32_t> separator;
    std::vector<std::string> crystals;
    std::optional<std::string> file;
    std::optional<std::string> find;
    std::optional<std::string> channels;
    std::optional<std::string> best;
    xtal::RowFormat format = xtal::RowFormat::Tsv;
};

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

// `-` is standard input; a FIFO, a terminal or a socket is read as a stream; anything else
// goes through the reader's regular-file checks (and its error messages).
xtal::CrystalListReader openList(const std::string& path) {
    if (path == "-") return xtal::CrystalListReader::fromDescriptor(0, path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)))
        return xtal::CrystalListReader::openStream(path);
    return xtal::CrystalListReader(path);
}

std::string lineContext(const std::string& path, int64_t lineNo) {
    return path + ":" + std::to_string(lineNo);
}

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

// The plan for crystals given as arguments or for a list: returns the exit status.
int runPlan(const Options& o, Out& out) {
    const xtal::RowWriter writer(o.format, xtal::kPlanColumns, xtal::kNotApplicable,
                                 xtal::FormatSettings.separator());
    // The titles wait until the list is open: a list that cannot be opened prints nothing.
    std::optional<xtal::CrystalListReader> reader;
    if (o.file) {
        try {
            reader.emplace(openList(*o.file));
        } catch (const xtal::Error& e) {
            reportError(*o.file, e);
            return 1;
        }
    }
    writer.header(out.buffer(), o.header);

    xtal::ResultsTable table;
    xtal::OpenUpStringGrid(table);
    table.RowCount = 1;
    auto putRow = [&](int32_t row) {
        const xtal::RowTexts texts = table.row(row);
        writer.row(out.buffer(), texts);
        out.maybeFlush();
    };

    if (o.file) {
        const xtal::ListRunSettings settings{o.lower, o.upper, o.multiplier, o.comboNo};
        xtal::ListRunState state;
        try {
            // The rows so far go out before the run waits for more of a stream.
            reader->setBeforeStreamRead([&out] { out.flush(); });
            // Rows are printed as they come and the table is emptied now and then, so a list
            // of any length runs in constant memory.
            xtal::runCrystalList(*reader, settings, table, state, xtal::FormatSettings,
                                 [&](xtal::ResultsTable& t, int32_t row) {
                                     putRow(row);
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

    const xtal::PlanSettings settings =
        xtal::preparePlanSettings(o.lower, o.upper, o.multiplier, o.comboNo);
    for (const std::string& crystal : o.crystals) {
        const int32_t before = table.RowCount;
        try {
            xtal::calculateSingle(crystal, settings, table);
        } catch (const xtal::Error& e) {
            out.flush();
            reportError(planErrorContext(o, crystal, ""), e);
            return 1;
        }
        if (table.RowCount != before) putRow(before);
    }
    return 0;
}

// Reads an option's number text; on failure reports it with the option as context.
bool readOption(const char* name, std::string_view text, double& value) {
    try {
        value = xtal::readDouble(text);
        return true;
    } catch (const xtal::Error& e) {
        reportError(name, e);
        return false;
    }
}

// Reads a list option ("9,12,18"); -1 to go on, else the exit status. Each item must be a
// positive number: a zero multiplier or IF finds nothing, and silently finding nothing
// looks like an answer.
int readPositiveList(const char* name, std::string_view text, std::vector<double>& values,
                     bool whole = false) {
    values.clear();
    const char sep = xtal::numberListSeparator();
    const std::string separators = std::string("items are separated by '") + sep + "'";
    // Where the comma is the decimal separator, "9,12" is one number; said so, since a
    // multiplier 9.12 is never meant.
    const std::string commaNote =
        sep == ';' ? ", and with ',' as the decimal separator list " + separators : "";
    for (const std::string_view item : xtal::splitNumberList(text)) {
        if (xtal::trimBlanks(item).empty())
            return usageError(std::string(name) + " '" + std::string(text) +
                              "' has an empty item; " + separators);
        double v = 0;
        if (!readOption(name, item, v)) return 1;
        if (!(v > 0)) return usageError(std::string(name) + " takes positive numbers");
        if (whole && v != std::floor(v))
            return usageError(std::string(name) + " takes whole numbers, not '" +
                              std::string(item) + "'" + commaNote);
        values.push_back(v);
    }
    return -1;
}

// ---- The finder: --find and --channels -----------------------------------------------------

// The mode's option, for messages that name it.
const char* finderMode(const Options& o) {
    return o.channels ? "--channels" : "--find";
}

// A crystal box or channel list: `-` is standard input; a FIFO, a terminal or a socket is read
// as a stream; anything else goes through the regular-file checks (and their messages).
xtal::TextLines openFinderFile(const std::string& path) {
    if (path == "-") return xtal::TextLines::fromDescriptor(0, path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)))
        return xtal::TextLines::openStream(path);
    return xtal::TextLines(path);
}

// "PATH:LINE: MESSAGE", or "PATH: MESSAGE" for the file as a whole.
void reportFileError(const std::string& path, const xtal::FinderFileError& e) {
    reportError(e.lineNo > 0 ? lineContext(path, e.lineNo) : path, e);
}

// The finder's settings from the options and the channel list; -1 to go on, else the exit
// status. Options are read before the list, so that a usage error never waits on a file.
int finderSettings(const Options& o, xtal::FinderSettings& settings) {
    if (o.find) {
        if (!readOption("--find", *o.find, settings.target)) return 1;
        if (!(settings.target > 0)) return usageError("--find takes a channel above 0 MHz");
        if (!(settings.target >= xtal::kLeastFinderMHz))
            return usageError("--find takes a channel of 1 Hz or more");
    }
    if (o.multiplierGiven) {
        if (const int s =
                readPositiveList("--multiplier", o.multiplier, settings.multipliers, true);
            s >= 0)
            return s;
    }
    if (o.ifs) {
        if (const int s = readPositiveList("--if", *o.ifs, settings.ifs); s >= 0) return s;
    }
    if (o.shift) {
        if (!readOption("--shift", *o.shift, settings.shift)) return 1;
        try {
            xtal::shiftedChannel(settings.target, settings.shift);
        } catch (const xtal::Error& e) {
            reportError("--shift", e);
            return 1;
        }
    }
    if (o.file) {
        if (!readOption("--tolerance", o.tolerance, settings.tolerancePpm)) return 1;
        if (!(settings.tolerancePpm > 0))
            return usageError("--tolerance takes a positive number of ppm");
        if (!(settings.tolerancePpm <= xtal::kMaxTolerancePpm))
            return usageError("--tolerance takes at most " +
                              xtal::FloatToStr(xtal::kMaxTolerancePpm) + " ppm");
    }
    if (o.best) {
        // A count, written in digits: no sign, no separator, no exponent.
        const std::string& n = *o.best;
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos ||
            n.find_first_not_of('0') == std::string::npos)
            return usageError("--best takes a whole number of matches, 1 or more, not '" + n + "'");
        settings.best = std::stoul(n);
    }
    if (o.channels) {
        try {
            xtal::TextLines lines = openFinderFile(*o.channels);
            settings.channels = xtal::readChannelList(lines, xtal::FormatSettings);
        } catch (const xtal::FinderFileError& e) {
            reportFileError(*o.channels, e);
            return 1;
        } catch (const xtal::Error& e) {
            reportError(*o.channels, e);
            return 1;
        }
    }
    return -1;
}

// A needed crystal beyond a double comes from a multiplier far below 1 or an IF near the
// largest double; the error names the option at fault.
std::string overflowContext(const xtal::FinderSettings& settings) {
    for (const double m : settings.multipliers) {
        if (m < 1) return "--multiplier";
    }
    return "--if";
}

// Transmitter rows left out because that side of a shift lies at or below 0 MHz: an empty
// answer must say why.
void warnLeftOut(const Options& o, const xtal::CrystalFinder& finder) {
    for (const xtal::FinderLeftOut& left : finder.leftOut()) {
        const int64_t lineNo = finder.channels()[left.channel].lineNo;
        std::string line = std::string(kName) + ": ";
        if (o.channels && lineNo > 0) line += shown(lineContext(*o.channels, lineNo)) + ": ";
        putLine(line + "warning: " + shown(left.text) + "\n");
    }
}

// The finder: returns the exit status.
int runFinder(const Options& o, Out& out) {
    xtal::FinderSettings settings;
    if (const int s = finderSettings(o, settings); s >= 0) return s;
    std::optional<xtal::CrystalFinder> finder;
    try {
        finder.emplace(settings);
    } catch (const xtal::FinderSettingsError& e) {
        return usageError(e.message());  // the options were checked; kept as a safety net
    } catch (const xtal::Error& e) {
        reportError(overflowContext(settings), e);
        return 1;
    }
    warnLeftOut(o, *finder);
    const auto drain = [&](std::string&) { out.flush(); };

    if (!o.file) {
        xtal::FinderRows(*finder).write(out.buffer(), o.format, o.header, xtal::FormatSettings,
                                        drain);
        return 0;
    }
    xtal::FinderOutcome found;
    try {
        xtal::TextLines box = openFinderFile(*o.file);
        const std::atomic<bool> neverCancelled{false};
        xtal::searchCrystalBox(*finder, box, xtal::FormatSettings, neverCancelled, found);
    } catch (const xtal::FinderOutOfMemory& e) {
        putLine(std::string(kName) + ": " + shown(*o.file) + ": " + e.message() +
                "; keep the least-pull matches of each channel and role with --best N, or give "
                "a smaller --tolerance\n");
        return 1;
    } catch (const xtal::FinderFileError& e) {
        reportFileError(*o.file, e);
        return 1;
    } catch (const xtal::Error& e) {
        reportError(*o.file, e);
        return 1;
    }
    xtal::FinderRows(*finder, found.matches)
        .write(out.buffer(), o.format, o.header, xtal::FormatSettings, drain);
    return 0;
}

// Option codes of the long options without a short form.
enum : int {
    kOptSeparator = 1000,
    kOptHeader,
    kOptFind,
    kOptFormat,
    kOptIf,
    kOptShift,
    kOptChannels,
    kOptBest,
};

const char* optionName(int code) {
    switch (code) {
        case 'm':
            return "--multiplier";
        case 'l':
            return "--lower";
        case 'u':
            return "--upper";
        case 'f':
            return "--file";
        case 't':
            return "--tolerance";
        case kOptSeparator:
            return "--decimal-separator";
        case kOptFind:
            return "--find";
        case kOptFormat:
            return "--format";
        case kOptIf:
            return "--if";
        case kOptShift:
            return "--shift";
        case kOptChannels:
            return "--channels";
        case kOptBest:
            return "--best";
        default:
            return nullptr;
    }
}

// A minus sign followed by anything but a letter or a second minus is a crystal: -36.8,
// -.5, a lone "-".
bool looksLikeNegativeCrystal(const char* arg) {
    if (arg[0] != '-' || arg[1] == '-' || arg[1] == 0) return false;
    const char c = arg[1];
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// The finder's two modes exclude each other, and a channel list brings its own shifts.
int checkFinderOptions(const Options& o) {
    if (o.find && o.channels) return usageError("give --find or --channels, not both");
    if (o.channels && o.shift)
        return usageError("--shift does not apply to --channels: the list gives each shift");
    // Standard input can be read only once: the box would come out empty.
    if (o.channels && o.file && *o.channels == "-" && *o.file == "-")
        return usageError("--channels and --file cannot both read standard input");
    return -1;
}

// Reads the command line into `o`; returns -1 to go on, else the exit status.
int parseOptions(int argc, char** argv, Options& o, Out& out) {
    static const option kLong[] = {
        {"multiplier", required_argument, nullptr, 'm'},
        {"lower", required_argument, nullptr, 'l'},
        {"upper", required_argument, nullptr, 'u'},
        {"show-all", no_argument, nullptr, 'a'},
        {"decimal-separator", required_argument, nullptr, kOptSeparator},
        {"file", required_argument, nullptr, 'f'},
        {"find", required_argument, nullptr, kOptFind},
        {"channels", required_argument, nullptr, kOptChannels},
        {"tolerance", required_argument, nullptr, 't'},
        {"best", required_argument, nullptr, kOptBest},
        {"format", required_argument, nullptr, kOptFormat},
        {"if", required_argument, nullptr, kOptIf},
        {"shift", required_argument, nullptr, kOptShift},
        {"header", no_argument, nullptr, kOptHeader},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // "-": operands come back in order as code 1 (crystals stay in the order given);
    // ":": a missing value is told apart from an unknown option.
    constexpr const char* kShort = "-:m:l:u:af:t:hV";
    opterr = 0;
    optind = 1;
    for (;;) {
        if (optind < argc && looksLikeNegativeCrystal(argv[optind])) {
            o.crystals.emplace_back(argv[optind++]);
            continue;
        }
        const int c = getopt_long(argc, argv, kShort, kLong, nullptr);
        if (c == -1) break;
        switch (c) {
            case 1:
                o.crystals.emplace_back(optarg);
                break;
            case 'm':
                o.multiplier = optarg;
                o.multiplierGiven = true;
                break;
            case 'l':
                o.lower = optarg;
                o.lowerGiven = true;
                break;
            case 'u':
                o.upper = optarg;
                o.upperGiven = true;
                break;
            case 'a':
                o.comboNo = 1;
                break;
            case 'f':
                o.file = optarg;
                break;
            case 't':
                o.tolerance = optarg;
                o.toleranceGiven = true;
                break;
            case kOptFind:
                o.find = optarg;
                break;
            case kOptChannels:
                o.channels = optarg;
                break;
            case kOptBest:
                o.best = optarg;
                break;
            case kOptIf:
                o.ifs = optarg;
                break;
            case kOptShift:
                o.shift = optarg;
                break;
            case kOptHeader:
                o.header = true;
                break;
            case kOptSeparator: {
                const char32_t sep = singleCodePoint(optarg);
                if (sep == 0)
                    return usageError(
                        std::string("--decimal-separator takes one character, not '") + optarg +
                        "'");
                if (const char* fault = xtal::decimalSeparatorFault(sep))
                    return usageError(std::string("--decimal-separator '") + optarg +
                                      "': " + fault + " cannot be the decimal separator");
                o.separator = sep;
                break;
            }
            case kOptFormat: {
                const auto format = xtal::rowFormatByName(optarg);
                if (!format) return usageError("--format takes tsv, csv or json");
                o.format = *format;
                break;
            }
            case 'h':
                out.put(kUsage);
                return 0;
            case 'V':
                out.put(std::string(kName) + " " XTAL_VERSION "\n");
                return 0;
            case ':': {
                const char* name = optionName(optopt);
                return usageError(std::string(name ? name : "an option") + " needs a value");
            }
            default: {  // '?'
                const std::string arg = argv[optind - 1];
                if (optopt != 0 && arg.starts_with("--"))
                    return usageError("option '" + arg.substr(0, arg.find('=')) +
                                      "' takes no value");
                if (optopt != 0)
                    return usageError(std::string("unknown option '-") + static_cast<char>(optopt) +
                                      "'");
                return usageError("unknown option '" + arg + "'");
            }
        }
    }
    for (int i = optind; i < argc; ++i) o.crystals.emplace_back(argv[i]);

    if (const int s = checkFinderOptions(o); s >= 0) return s;
    if (o.find || o.channels) {
        if (!o.crystals.empty())
            return usageError(std::string("give crystals or ") + finderMode(o) + ", not both");
    } else {
        if (o.file && !o.crystals.empty()) return usageError("give crystals or --file, not both");
        if (!o.file && o.crystals.empty()) return usageError("no crystal frequency given");
    }
    // An option that would change nothing in the chosen mode is a mistake worth saying.
    if (o.find || o.channels) {
        const std::string mode = finderMode(o);
        if (o.lowerGiven) return usageError("--lower does not apply to " + mode);
        if (o.upperGiven) return usageError("--upper does not apply to " + mode);
        if (o.comboNo == 1) return usageError("--show-all does not apply to " + mode);
        if (o.toleranceGiven && !o.file)
            return usageError("--tolerance applies only to " + mode + " with --file");
        if (o.best && !o.file) return usageError("--best applies only to " + mode + " with --file");
    } else {
        if (o.toleranceGiven) return usageError("--tolerance applies only to --find with --file");
        if (o.best) return usageError("--best applies only to --find or --channels with --file");
        if (o.ifs) return usageError("--if applies only to --find and --channels");
        if (o.shift) return usageError("--shift applies only to --find");
    }
    if (o.header && o.format == xtal::RowFormat::Json)
        return usageError("--header does not apply to --format json");
    return -1;
}

// The plan calculates for one multiplier; a list of them belongs to the finder. Checked once
// the decimal separator is known, since "12,5" is one number where the comma is it.
int checkPlanMultiplier(const Options& o) {
    if (o.find || o.channels || !o.multiplierGiven || readsAsNumber(o.multiplier)) return -1;
    if (xtal::splitNumberList(o.multiplier).size() > 1)
        return usageError("--multiplier takes one multiplier; a list needs --find");
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    Out out;
    try {
        Options o;
        int status = parseOptions(argc, argv, o, out);
        if (status < 0) status = chooseSeparator(o.separator);
        if (status < 0) {
            status = checkPlanMultiplier(o);
            if (status < 0) status = o.find || o.channels ? runFinder(o, out) : runPlan(o, out);
        }
        out.finish();
        return status;
    } catch (const WriteFailed& w) {
        putLine(std::string(kName) + ": write error: " + shown(std::strerror(w.err)) + "\n");
        return 1;
    } catch (const std::bad_alloc&) {
        // Memory ran out outside the search (a channel list of many millions): said, not
        // aborted. A literal needs no memory to print.
        std::fputs("xtalplan-cli: out of memory\n", stderr);
        return 1;
    }
}
