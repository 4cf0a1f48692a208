// The parse step of xtalplan-cli: getopt_long reads the arguments into Options, then the
// combinations are checked, so that a mistake is said before anything is read or printed.
#include "options.h"

#include <getopt.h>

#include <string_view>

#include "number_text.h"
#include "output.h"
#include "utf8.h"

namespace cli {

namespace {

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
    kOptRadio,
    kOptRadios,
    kOptTx,
    kOptRx,
    kOptListRadios,
    kOptOrderSheet,
};

const option kLong[] = {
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
    {"radio", required_argument, nullptr, kOptRadio},
    {"radios", required_argument, nullptr, kOptRadios},
    {"tx", required_argument, nullptr, kOptTx},
    {"rx", required_argument, nullptr, kOptRx},
    {"list-radios", no_argument, nullptr, kOptListRadios},
    {"order-sheet", no_argument, nullptr, kOptOrderSheet},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// "-": operands come back in order as code 1 (crystals stay in the order given);
// ":": a missing value is told apart from an unknown option.
constexpr const char* kShort = "-:m:l:u:af:t:hV";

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
        case kOptRadio:
            return "--radio";
        case kOptRadios:
            return "--radios";
        case kOptTx:
            return "--tx";
        case kOptRx:
            return "--rx";
        case kOptOrderSheet:
            return "--order-sheet";
        case 'a':
            return "--show-all";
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

// The usage error of getopt_long's ':' (a missing value) or '?' (an unknown option, or a
// value given to an option that takes none); `arg` is the argument at fault.
std::string optionFault(int code, const std::string& arg) {
    // A value given to an option that takes none: glibc says '?', the BSD getopt_long of
    // mingw-w64 (the Windows build) says ':'. A missing value never comes with "=".
    const bool valueGiven = arg.starts_with("--") && arg.find('=') != std::string::npos;
    if (code == ':' && !valueGiven) {
        const char* name = optionName(optopt);
        return std::string(name ? name : "an option") + " needs a value";
    }
    if ((code == ':' || optopt != 0) && arg.starts_with("--"))
        return "option '" + arg.substr(0, arg.find('=')) + "' takes no value";
    if (optopt != 0) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    return "unknown option '" + arg + "'";
}

// The character of --decimal-separator: exactly one, and one that keeps a row a row.
char32_t separatorOption(const char* arg) {
    const char32_t sep = singleCodePoint(arg);
    if (sep == 0)
        throw UsageError{std::string("--decimal-separator takes one character, not '") + arg + "'"};
    if (const char* fault = xtal::decimalSeparatorFault(sep))
        throw UsageError{std::string("--decimal-separator '") + arg + "': " + fault +
                         " cannot be the decimal separator"};
    return sep;
}

// What --list-radios may be given with: where the radios are and how the rows look.
bool listRadiosTakes(int code) {
    return code == 1 || code == kOptRadios || code == kOptFormat || code == kOptHeader ||
           code == kOptSeparator || code == kOptListRadios;
}

// One option with its value (`arg`, null for a flag) into `o`.
void takeOption(Options& o, int code, const char* arg) {
    if (!listRadiosTakes(code) && o.notForList.empty()) {
        const char* name = optionName(code);
        o.notForList = name ? name : "another option";
    }
    switch (code) {
        case 1:
            o.crystals.emplace_back(arg);
            break;
        case 'm':
            o.multiplier = arg;
            o.multiplierGiven = true;
            break;
        case 'l':
            o.lower = arg;
            o.lowerGiven = true;
            break;
        case 'u':
            o.upper = arg;
            o.upperGiven = true;
            break;
        case 'a':
            o.comboNo = 1;
            break;
        case 'f':
            o.file = arg;
            break;
        case 't':
            o.tolerance = arg;
            o.toleranceGiven = true;
            break;
        case kOptFind:
            o.find = arg;
            break;
        case kOptChannels:
            o.channels = arg;
            break;
        case kOptBest:
            o.best = arg;
            break;
        case kOptIf:
            o.ifs = arg;
            break;
        case kOptShift:
            o.shift = arg;
            break;
        case kOptHeader:
            o.header = true;
            break;
        case kOptRadio:
            o.radio = arg;
            break;
        case kOptRadios:
            o.radios = arg;
            break;
        case kOptTx:
            o.tx = arg;
            break;
        case kOptRx:
            o.rx = arg;
            break;
        case kOptListRadios:
            o.listRadios = true;
            break;
        case kOptOrderSheet:
            o.orderSheet = true;
            break;
        case kOptSeparator:
            o.separator = separatorOption(arg);
            break;
        case kOptFormat: {
            const auto format = xtal::rowFormatByName(arg);
            if (!format) throw UsageError{"--format takes tsv, csv or json"};
            o.format = *format;
            break;
        }
    }
}

// What was given and what was not: the crystals, the file and the finder's two modes.
void checkWhatIsAsked(const Options& o) {
    if (o.find && o.channels) throw UsageError{"give --find or --channels, not both"};
    if (o.channels && o.shift)
        throw UsageError{"--shift does not apply to --channels: the list gives each shift"};
    // Standard input can be read only once: the box would come out empty.
    if (o.channels && o.file && *o.channels == "-" && *o.file == "-")
        throw UsageError{"--channels and --file cannot both read standard input"};
    if (o.find || o.channels) {
        if (!o.crystals.empty())
            throw UsageError{std::string("give crystals or ") + finderMode(o) + ", not both"};
    } else {
        if (o.file && !o.crystals.empty()) throw UsageError{"give crystals or --file, not both"};
        if (!o.file && o.crystals.empty()) throw UsageError{"no crystal frequency given"};
    }
}

// An option that would change nothing in the chosen mode is a mistake worth saying.
void checkOptionsApply(const Options& o) {
    if (o.find || o.channels) {
        const std::string mode = finderMode(o);
        if (o.lowerGiven) throw UsageError{"--lower does not apply to " + mode};
        if (o.upperGiven) throw UsageError{"--upper does not apply to " + mode};
        if (o.comboNo == 1) throw UsageError{"--show-all does not apply to " + mode};
        if (o.toleranceGiven && !o.file)
            throw UsageError{"--tolerance applies only to " + mode + " with --file"};
        if (o.best && !o.file) throw UsageError{"--best applies only to " + mode + " with --file"};
    } else {
        if (o.toleranceGiven) throw UsageError{"--tolerance applies only to --find with --file"};
        if (o.best) throw UsageError{"--best applies only to --find or --channels with --file"};
        if (o.ifs) throw UsageError{"--if applies only to --find and --channels"};
        if (o.shift) throw UsageError{"--shift applies only to --find"};
    }
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    Options o;
    opterr = 0;
    optind = 1;
    for (;;) {
        if (optind < argc && looksLikeNegativeCrystal(argv[optind])) {
            o.crystals.emplace_back(argv[optind++]);
            continue;
        }
        const int c = getopt_long(argc, argv, kShort, kLong, nullptr);
        if (c == -1) break;
        if (c == 'h' || c == 'V') {
            o.mode = c == 'h' ? Mode::Help : Mode::Version;
            return o;
        }
        if (c == ':' || c == '?') throw UsageError{optionFault(c, argv[optind - 1])};
        takeOption(o, c, optarg);
    }
    for (int i = optind; i < argc; ++i) o.crystals.emplace_back(argv[i]);
    if (o.listRadios) {
        if (!o.notForList.empty()) throw UsageError{"--list-radios does not take " + o.notForList};
        if (!o.crystals.empty()) throw UsageError{"--list-radios takes no crystals"};
    } else {
        checkWhatIsAsked(o);
        checkRadioOptions(o);
        checkOptionsApply(o);
    }
    if (o.header && o.format == xtal::RowFormat::Json)
        throw UsageError{"--header does not apply to --format json"};
    if (o.listRadios)
        o.mode = Mode::ListRadios;
    else if (o.orderSheet)
        o.mode = Mode::OrderSheet;
    else if (o.find || o.channels)
        o.mode = Mode::Finder;
    else
        o.mode = radioGiven(o) ? Mode::Decode : Mode::Plan;
    return o;
}

const char* finderMode(const Options& o) {
    return o.channels ? "--channels" : "--find";
}

bool radioGiven(const Options& o) {
    return o.radio || o.tx || o.rx;
}

void chooseSeparator(const std::optional<char32_t>& given) {
    if (given) {
        xtal::FormatSettings.setDecimalSeparator(*given);
        return;
    }
    const char32_t sep = xtal::localeDecimalSeparator();
    if (const char* fault = xtal::decimalSeparatorFault(sep)) {
        throw UsageError{"the locale '" + xtal::localeNumericName() + "' has '" +
                         separatorText(sep) + "' as its decimal separator: " + fault +
                         " cannot be the decimal separator; give one with --decimal-separator"};
    }
    xtal::FormatSettings.setDecimalSeparator(sep);
}

}  // namespace cli
