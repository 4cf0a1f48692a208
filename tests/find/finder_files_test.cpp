// The finder's own files and a whole radio: channels to the hertz, crystal box lines, channel
// lists (CHIRP's CSV and plain lines), the one pass over a box for a channel list against
// one search a channel, and what the finder refuses or leaves out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "channel_list.h"
#include "crystal_box.h"
#include "crystal_finder.h"
#include "finder_rows.h"
#include "finder_search.h"
#include "number_text.h"
#include "text_lines.h"

namespace xtal {
namespace {

TFormatSettings separator(char32_t c) {
    TFormatSettings fs;
    fs.setDecimalSeparator(c);
    return fs;
}

const TFormatSettings kStop = separator(U'.');
const TFormatSettings kComma = separator(U',');

FinderSettings oneChannel(double target, double shift, std::vector<double> multipliers,
                          std::vector<double> ifs = {kIF1, kIF2}, double tolerance = 50) {
    FinderSettings s;
    s.target = target;
    s.shift = shift;
    s.multipliers = std::move(multipliers);
    s.ifs = std::move(ifs);
    s.tolerancePpm = tolerance;
    return s;
}

// A box given as bytes, searched to its end.
std::vector<std::vector<std::string>> searchBox(CrystalFinder& finder, std::string_view bytes,
                                                const TFormatSettings& fs = kStop) {
    TextLines box = TextLines::fromBytes(bytes);
    const std::atomic<bool> go{false};
    FinderOutcome out;
    searchCrystalBox(finder, box, fs, go, out);
    std::vector<std::vector<std::string>> rows;
    for (const CrystalMatch& m : out.matches) rows.push_back(finder.matchTexts(m, fs));
    return rows;
}

// ---- Channels to the hertz ------------------------------------------------------------------

// A 12.5 kHz channel shows as the channel searched, not rounded to the kHz, on both sides of
// its shift, in the needs and in the matches, with the user's separator; JSON gets numbers.
TEST(FinderChannels, ShownToTheHertz) {
    struct Case {
        const char* what;
        double target, shift;
        const TFormatSettings& fs;
        std::vector<std::string> channels;  // the Channel column of the needs, x36 TX / RX
    };
    const Case cases[] = {
        {"438.6125 shift -7.6", 438.6125, -7.6, kStop, {"431.0125", "438.6125", "438.6125"}},
        {"the same with a comma", 438.6125, -7.6, kComma, {"431,0125", "438,6125", "438,6125"}},
        {"145.5 shift -0.6", 145.5, -0.6, kStop, {"144.9", "145.5", "145.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrystalFinder f(oneChannel(c.target, c.shift, {36}, {kIF2}));
        std::vector<std::string> got;
        for (const CrystalNeed& n : f.needs()) got.push_back(f.needTexts(n, c.fs).back());
        EXPECT_EQ(got, c.channels);
        // The x36 transmitter crystal for the input, matched exactly: its row's channel.
        const std::string tx = f.needTexts(f.needs()[0], c.fs)[2];
        const auto rows = searchBox(f, tx + "\n", c.fs);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][6], c.channels[0]);
    }
    EXPECT_EQ(hertzText(145.5), "145.5");
    EXPECT_EQ(hertzText(431.0125), "431.0125");
    EXPECT_EQ(hertzText(439.00000049), "439");  // to 1 Hz, trailing zeros dropped

    // JSON: the channel is a number, written to the hertz.
    CrystalFinder f(oneChannel(438.6125, -7.6, {36}, {kIF2}));
    std::string json;
    FinderRows(f).write(json, RowFormat::Json, false, kComma);
    EXPECT_NE(json.find("\"channel\":431.0125}"), std::string::npos) << json;
}

// ---- Crystal boxes --------------------------------------------------------------------------

TEST(CrystalBox, LinesAsHamsWriteThem) {
    struct Case {
        const char* line;
        const TFormatSettings& fs;
        BoxLine::Kind kind;
        double mhz;
        const char* text;
        const char* label;
        const char* handOver;
    };
    using K = BoxLine::Kind;
    const Case cases[] = {
        {"36.83333", kStop, K::Crystal, 36.83333, "36.83333", "", "36.83333"},
        {"  36.83333  ", kStop, K::Crystal, 36.83333, "36.83333", "", "36.83333"},
        {"7125 kc  FT-243 from the junk box", kStop, K::Crystal, 7.125, "7125 kc",
         "FT-243 from the junk box", "7.125"},
        {"16,1667 MHz 2 m ch 3", kComma, K::Crystal, 16.1667, "16,1667 MHz", "2 m ch 3", "16,1667"},
        {"7125kc", kStop, K::Crystal, 7.125, "7125 kc", "", "7.125"},
        {"7125 KHZ", kStop, K::Crystal, 7.125, "7125 KHZ", "", "7.125"},
        {"16166700 Hz x9", kStop, K::Crystal, 16.1667, "16166700 Hz", "x9", "16.1667"},
        {"12.5mc", kStop, K::Crystal, 12.5, "12.5 mc", "", "12.5"},
        {"12.5 Mc\tred can\tx12", kStop, K::Crystal, 12.5, "12.5 Mc", "red can x12", "12.5"},
        // A label may start with a digit or a word that is no unit.
        {"36.8 2 m", kStop, K::Crystal, 36.8, "36.8", "2 m", "36.8"},
        {"36.83333 FT-243", kStop, K::Crystal, 36.83333, "36.83333", "FT-243", "36.83333"},
        {"36.8 x9 spare", kStop, K::Crystal, 36.8, "36.8", "x9 spare", "36.8"},
        {"12.0417 MHz spare, marked", kStop, K::Crystal, 12.0417, "12.0417 MHz", "spare, marked",
         "12.0417"},
        {"1e1 MHz", kStop, K::Crystal, 10, "1e1 MHz", "", "1e1"},
        // The units as hams write them: a plural, per second, an abbreviation's full stop, a
        // comma before the label, gigahertz.
        {"7125 kcs FT-243", kStop, K::Crystal, 7.125, "7125 kcs", "FT-243", "7.125"},
        {"7125 kc/s", kStop, K::Crystal, 7.125, "7125 kc/s", "", "7.125"},
        {"7125 KC/S", kStop, K::Crystal, 7.125, "7125 KC/S", "", "7.125"},
        {"7125 kc.", kStop, K::Crystal, 7.125, "7125 kc.", "", "7.125"},
        {"7125 kc, FT-243", kStop, K::Crystal, 7.125, "7125 kc", "FT-243", "7.125"},
        {"7125 kc,FT-243", kStop, K::Crystal, 7.125, "7125 kc", "FT-243", "7.125"},
        {"7125kc,FT-243", kStop, K::Crystal, 7.125, "7125 kc", "FT-243", "7.125"},
        {"7125 kcs. spare", kStop, K::Crystal, 7.125, "7125 kcs.", "spare", "7.125"},
        {"12.5 Mcs", kStop, K::Crystal, 12.5, "12.5 Mcs", "", "12.5"},
        {"12.5 mc/s", kStop, K::Crystal, 12.5, "12.5 mc/s", "", "12.5"},
        {"0.012125 GHz", kStop, K::Crystal, 12.125, "0.012125 GHz", "", "12.125"},
        {"0,012125GHZ x1", kComma, K::Crystal, 12.125, "0,012125 GHZ", "x1", "12,125"},
        {"12125000 hz", kStop, K::Crystal, 12.125, "12125000 hz", "", "12.125"},
        {"1 Hz", kStop, K::Crystal, 1e-6, "1 Hz", "", "1E-6"},
        {"0.000001", kStop, K::Crystal, 1e-6, "0.000001", "", "0.000001"},
        {"# crystals from the 2 m rig", kStop, K::Comment, 0, "", "", ""},
        {"   # indented", kStop, K::Comment, 0, "", "", ""},
        {"", kStop, K::Blank, 0, "", "", ""},
        {" \t ", kStop, K::Blank, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BoxLine out;
        parseBoxLine(c.line, 1, c.fs, out);
        EXPECT_EQ(out.kind, c.kind);
        if (c.kind != K::Crystal) continue;
        EXPECT_EQ(out.mhz, c.mhz);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.label, c.label);
        EXPECT_EQ(out.handOver, c.handOver);
    }
}

TEST(CrystalBox, ABadLineIsNamedWithItsNumber) {
    struct Case {
        const char* line;
        const TFormatSettings& fs;
        std::string message;
    };
    const std::string kUnits =
        "the units are MHz, kHz, Hz, GHz, Mc and kc, and a label starting with a word goes "
        "after one";
    const Case cases[] = {
        {"12,x5", kStop, "'12,x5' is not a crystal frequency"},
        {" 12,x5 ", kComma, "'12,x5' is not a crystal frequency"},
        {"16,1667 MHz", kStop, "'16,1667 MHz' is not a crystal frequency"},  // other separator
        {"36.83333.1", kStop, "'36.83333.1' is not a crystal frequency"},
        {"36.8x9", kStop, "'36.8x9' is not a crystal frequency"},
        {"FT-243 7125 kc", kStop, "'FT-243 7125 kc' is not a crystal frequency"},
        {"-", kStop, "'-' is not a crystal frequency"},
        {"1e400", kStop, "Floating point overflow"},
        // A word of letters where the unit goes is a unit, or a mistake: never a label.
        {"7125 k", kStop, "'7125 k': unknown unit 'k'; " + kUnits},
        {"12125000 h", kStop, "'12125000 h': unknown unit 'h'; " + kUnits},
        {"36.8MHzx", kStop, "'36.8MHzx': unknown unit 'MHzx'; " + kUnits},
        {"7125 kHzz FT-243", kStop, "'7125 kHzz FT-243': unknown unit 'kHzz'; " + kUnits},
        {"12.0417 spare, marked", kStop,
         "'12.0417 spare, marked': unknown unit 'spare,'; " + kUnits},
        {"36.8 s", kStop, "'36.8 s': unknown unit 's'; " + kUnits},
        // Two numbers before the unit were meant as one, with a blank for thousands.
        {"12 125 kHz", kStop, "'12 125 kHz': two numbers before the unit; write one"},
        {"12 125kc FT-243", kStop, "'12 125kc FT-243': two numbers before the unit; write one"},
        {"12,5 125 MHz", kComma, "'12,5 125 MHz': two numbers before the unit; write one"},
        // Below 1 Hz nothing oscillates.
        {"0 kc", kStop, "'0 kc' is not a crystal frequency of 1 Hz or more"},
        {"-7125 kc", kStop, "'-7125 kc' is not a crystal frequency of 1 Hz or more"},
        {"1e-320", kStop, "'1e-320' is not a crystal frequency of 1 Hz or more"},
        {"0.9 Hz", kStop, "'0.9 Hz' is not a crystal frequency of 1 Hz or more"},
        {"0.0000009", kStop, "'0.0000009' is not a crystal frequency of 1 Hz or more"},
        {"-0", kStop, "'-0' is not a crystal frequency of 1 Hz or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BoxLine out;
        try {
            parseBoxLine(c.line, 3, c.fs, out);
            ADD_FAILURE() << "read";
        } catch (const FinderFileError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.lineNo, 3);
            EXPECT_EQ(finderFileErrorText("box.txt", e), "box.txt:3: " + c.message);
        }
    }
}

// A whole box: every line is read (blank lines separate groups), comments are skipped, the
// byte-order mark and CR LF ends go, and a bad line stops the search with its number and
// leaves nothing behind.
TEST(CrystalBox, WholeFilesAreReadToTheirEnd) {
    CrystalFinder f(oneChannel(145.5, 0, {9, 12}));
    const std::string box =
        "\xEF\xBB\xBF# 2 m\r\n"
        "16.1667 MHz  x9 TX, ch S20\r\n"
        "\r\n"
        "\r\n"
        "# the second group, after two blank lines\r\n"
        "12125 kc  x12 TX \xE2\x80\x93 spare\r\n"  // an en dash in UTF-8
        "12.1251 caf\xE9\n";                       // no UTF-8: read as Windows-1252
    const std::vector<std::vector<std::string>> want = {
        {"12125 kc", "12", "TX Freq", "145.5", "0.000", "0.00", "x12 TX \xE2\x80\x93 spare"},
        {"16.1667 MHz", "9", "TX Freq", "145.5", "+0.300", "-2.06", "x9 TX, ch S20"},
        {"12.1251", "12", "TX Freq", "145.501", "+1.200", "-8.25", "caf\xC3\xA9"},
    };
    EXPECT_EQ(searchBox(f, box), want);

    try {
        searchBox(f, "16.1667\n# note\n12,x5\n12.125\n");
        ADD_FAILURE() << "no error";
    } catch (const FinderFileError& e) {
        EXPECT_EQ(finderFileErrorText("box.txt", e),
                  "box.txt:3: '12,x5' is not a crystal frequency");
    }
    EXPECT_EQ(f.matchCount(), 0u);
    EXPECT_EQ(f.keptCrystals(), 0u);

    // A file is read in blocks: a CR LF split between two of them is still one line end, so
    // the bad line is still line 3, not the line after an empty one.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("xtal_box_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << '#' << std::string(TextLines::kBlockSize - 2, 'a') << "\r\n16.1667\n12,x5\n";
    }
    TextLines split(path);
    std::filesystem::remove(path);  // the open file is still read
    try {
        const std::atomic<bool> go{false};
        FinderOutcome out;
        searchCrystalBox(f, split, kStop, go, out);
        ADD_FAILURE() << "no error";
    } catch (const FinderFileError& e) {
        EXPECT_EQ(finderFileErrorText("box.txt", e),
                  "box.txt:3: '12,x5' is not a crystal frequency");
    }

    // A Ctrl-Z ends a box as it ends a list: an old DOS file's end mark.
    EXPECT_EQ(searchBox(f, "16.1667\r\n\x1A").size(), 1u);
}

// ---- Channel lists --------------------------------------------------------------------------

struct ChannelRow {
    std::string name;
    std::string receive, transmit;  // hertz texts; transmit "-" for receive only
    int64_t lineNo;
    bool operator==(const ChannelRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ChannelRow& r) {
    return os << r.name << "|" << r.receive << "|" << r.transmit << "|" << r.lineNo;
}

std::vector<ChannelRow> channelRows(std::string_view bytes, const TFormatSettings& fs = kStop) {
    TextLines lines = TextLines::fromBytes(bytes);
    std::vector<ChannelRow> out;
    for (const FinderChannel& c : readChannelList(lines, fs)) {
        out.push_back(
            {c.name, hertzText(c.receive), c.transmits ? hertzText(c.transmit) : "-", c.lineNo});
    }
    return out;
}

const char* const kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

TEST(ChannelList, ChirpCsvEachDuplexAndQuotedNames) {
    const std::string csv =
        std::string(kChirpHeader) +
        "0,Town RPT,438.612500,-,7.600000,Tone,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n"
        "1,Up RPT,145.000000,+,0.600000,,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n"
        "2,Odd pair,438.650000,split,431.050000,,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n"
        "3,Beacon,432.910000,off,0.000000,,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n"
        "4,\"Club net, Tuesdays\",433.525000,,0.000000,,88.5,88.5,023,NN,FM,12.50,,\"a "
        "\"\"quoted\"\" note\",,,,\r\n"
        "5,\"Two\r\nlines\",433.500000,,0.000000,,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n"
        "\r\n"
        "6,,145.500000,,0.000000,,88.5,88.5,023,NN,FM,12.50,,,,,,\r\n";
    const std::vector<ChannelRow> want = {
        {"Town RPT", "438.6125", "431.0125", 2},
        {"Up RPT", "145", "145.6", 3},
        {"Odd pair", "438.65", "431.05", 4},
        {"Beacon", "432.91", "-", 5},
        {"Club net, Tuesdays", "433.525", "433.525", 6},
        {"Two lines", "433.5", "433.5", 7},  // the row starts on line 7
        {"", "145.5", "145.5", 10},
    };
    EXPECT_EQ(channelRows(csv), want);
    // CHIRP writes a full stop whatever the user's separator.
    EXPECT_EQ(channelRows(csv, kComma), want);

    // Columns are found by name, in any order, with others among them.
    const std::string reordered =
        "Frequency,Comment,Offset,Name,Duplex\n"
        "438.6125,x,7.6,Town RPT,-\n"
        "\"433.5\",,,Calling,\n";
    EXPECT_EQ(channelRows(reordered), (std::vector<ChannelRow>{
                                          {"Town RPT", "438.6125", "431.0125", 2},
                                          {"Calling", "433.5", "433.5", 3},
                                      }));
}

TEST(ChannelList, PlainLines) {
    const std::string list =
        "# my 70 cm rig\n"
        "438.650 -7.6 GB3XX\n"
        "145.500 S20\n"
        "\n"
        "  145.000   +0.6   Up there   \n"
        "433.5\n";
    EXPECT_EQ(channelRows(list), (std::vector<ChannelRow>{
                                     {"GB3XX", "438.65", "431.05", 2},
                                     {"S20", "145.5", "145.5", 3},
                                     {"Up there", "145", "145.6", 5},
                                     {"", "433.5", "433.5", 6},
                                 }));
    EXPECT_EQ(channelRows("438,650 -7,6 Town\n", kComma),
              (std::vector<ChannelRow>{{"Town", "438.65", "431.05", 1}}));
    // A unit after the channel or the shift, as in a box; a name's words may hold digits
    // and may be words a box would take for units.
    EXPECT_EQ(channelRows("145.600 MHz -0.6 TOWN2\n"
                          "145600 kHz -600 kHz TOWN3\n"
                          "0.4386125GHz -7.6MHz Town RPT\n"
                          "145.5 Mc S20 2m\n"
                          "145.5 k\n"),
              (std::vector<ChannelRow>{
                  {"TOWN2", "145.6", "145", 1},
                  {"TOWN3", "145.6", "145", 2},
                  {"Town RPT", "438.6125", "431.0125", 3},
                  {"S20 2m", "145.5", "145.5", 4},
                  {"k", "145.5", "145.5", 5},
              }));
    // Under a comma, "10.7" is no number: a name may hold it.
    EXPECT_EQ(channelRows("145,5 10.7 IF\n", kComma),
              (std::vector<ChannelRow>{{"10.7 IF", "145.5", "145.5", 1}}));
}

TEST(ChannelList, BadLinesAndEmptyLists) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // finderFileErrorText("ch.txt", ...)
        const TFormatSettings* fs = &kStop;
    };
    const std::string h = kChirpHeader;
    const Case cases[] = {
        {"no Frequency column", "Location,Name,Duplex,Offset\n0,A,,0\n",
         "ch.txt:1: the CHIRP header has no Frequency column"},
        {"CSV frequency", h + "0,A,438.6125,,0\n1,B,abc,,0\n",
         "ch.txt:3: 'abc' is not a channel frequency"},
        {"CSV duplex", h + "0,A,438.6125,minus,7.6\n",
         "ch.txt:2: Duplex 'minus' is not +, -, split, off or empty"},
        {"CSV offset", h + "0,A,438.6125,-,\n", "ch.txt:2: Offset '' is not a number of MHz"},
        {"CSV quote out of place", h + "0,A\"B,438.6125,,0\n",
         "ch.txt:2: '0,A\"B,438.6125,,0' is not CSV"},
        {"CSV quote left open", h + "0,\"A,438.6125,,0\n1,B,433.5,,0\n",
         "ch.txt:2: a quoted field opened on this line is not closed"},
        {"plain frequency", "438.65\n438.x65 -7.6 A\n",
         "ch.txt:2: '438.x65 -7.6 A' is not a channel"},
        {"plain shift", "438.65 -7.6x A\n", "ch.txt:1: '438.65 -7.6x A' is not a channel"},
        {"a channel at 0", "0 X\n", "ch.txt:1: '0 X' is not a channel above 0 MHz"},
        {"a channel below 1 Hz", "1e-320 X\n", "ch.txt:1: '1e-320 X' is a channel below 1 Hz"},
        {"a channel of 0.5 Hz", "0.5 Hz\n", "ch.txt:1: '0.5 Hz' is a channel below 1 Hz"},
        {"a shift without its sign", "145.5\n145.6 0.6 TOWN3\n",
         "ch.txt:2: '0.6' needs a sign: +0.6 or -0.6"},
        {"a shift without its sign, with a unit", "145.6 600 kHz TOWN3\n",
         "ch.txt:1: '600' needs a sign: +600 or -600"},
        {"a shift without its sign, comma", "145,6 0,6 TOWN3\n",
         "ch.txt:1: '0,6' needs a sign: +0,6 or -0,6", &kComma},
        {"a shift after the name", "145.6 TOWN4 -0.6\n",
         "ch.txt:1: '-0.6' is a number in the name: a line is FREQ [SHIFT] [NAME], the shift "
         "right after the channel and no number in the name"},
        {"a number in the name", "145.6 -0.6 Ch 3\n",
         "ch.txt:1: '3' is a number in the name: a line is FREQ [SHIFT] [NAME], the shift right "
         "after the channel and no number in the name"},
        {"a number with a unit in the name", "145.6 TOWN 600kHz\n",
         "ch.txt:1: '600kHz' is a number in the name: a line is FREQ [SHIFT] [NAME], the shift "
         "right after the channel and no number in the name"},
        {"CSV Offset without Duplex", "Location,Name,Frequency,Offset\n0,A,145.6,0.6\n",
         "ch.txt:1: the CHIRP header has an Offset column but no Duplex column"},
        {"CSV Duplex without Offset", "Location,Name,Frequency,Duplex\n0,A,145.6,-\n",
         "ch.txt:1: the CHIRP header has a Duplex column but no Offset column"},
        {"CSV Frequency twice", "Name,Frequency,Duplex,Offset,frequency\nA,145.6,,0,433\n",
         "ch.txt:1: the CHIRP header has the Frequency column twice"},
        {"CSV Duplex twice", "Name,Frequency,Duplex,Offset,Duplex\nA,145.6,,0,-\n",
         "ch.txt:1: the CHIRP header has the Duplex column twice"},
        {"CSV header at fault before a bad row", "Frequency,Offset\nabc,0\n",
         "ch.txt:1: the CHIRP header has an Offset column but no Duplex column"},
        {"a channel below 0", h + "0,A,-438.6125,,0\n",
         "ch.txt:2: '-438.6125' is not a channel above 0 MHz"},
        {"comments only", "# nothing yet\n\n", "ch.txt: the list holds no channel"},
        {"empty", "", "ch.txt: the list holds no channel"},
        {"a header alone", h, "ch.txt: the list holds no channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            channelRows(c.bytes, *c.fs);
            ADD_FAILURE() << "read";
        } catch (const FinderFileError& e) {
            EXPECT_EQ(finderFileErrorText("ch.txt", e), c.error);
        }
    }
}

// ---- One pass for a whole radio ---------------------------------------------------------------

// A channel list searched in one pass gives, channel by channel, exactly the rows that a
// search for each channel on its own gives: the same needs and matches, in the same order.
TEST(FinderChannels, OnePassEqualsOneSearchAChannel) {
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> band(144.0, 440.0);
    std::uniform_real_distribution<double> crystalMHz(5.0, 60.0);
    std::uniform_int_distribution<int> pick(0, 3);
    const double shifts[] = {0, -7.6, 0.6, -1.6};

    std::vector<FinderChannel> channels;
    for (int i = 0; i < 12; ++i) {
        const double rx = std::round(band(rng) * 80) / 80;  // a 12.5 kHz raster
        channels.push_back(shiftedChannel(rx, shifts[pick(rng)], "ch" + std::to_string(i)));
    }
    // A box of random crystals and of crystals a few ppm from what the channels need.
    std::string box;
    for (int i = 0; i < 3000; ++i)
        box += FloatToStr(std::round(crystalMHz(rng) * 1e4) / 1e4) + "\n";
    for (const FinderChannel& c : channels) {
        for (const double m : {9.0, 12.0, 36.0}) {
            box += FloatToStr((c.receive - kIF1) / m * (1 + 3e-6)) + " MHz near " + c.name + "\n";
            box += FloatToStr(c.transmit / m * (1 - 2e-6)) + "\n";
        }
    }

    FinderSettings all = oneChannel(0, 0, {9, 12, 36}, {kIF1, kIF2}, 300);
    all.channels = channels;
    CrystalFinder radio(all);
    const auto radioRows = searchBox(radio, box);
    std::vector<std::vector<std::string>> radioNeeds;
    for (const CrystalNeed& n : radio.needs()) radioNeeds.push_back(radio.needTexts(n));

    std::size_t matchAt = 0, needAt = 0;
    for (const FinderChannel& c : channels) {
        SCOPED_TRACE(c.name);
        // The single search is given the same shift the list gave.
        FinderSettings s = oneChannel(c.receive, 0, {9, 12, 36}, {kIF1, kIF2}, 300);
        for (const double shift : shifts) {
            if (shiftedChannel(c.receive, shift).transmit == c.transmit) s.shift = shift;
        }
        CrystalFinder one(s);
        // Name and channel first, then the single search's columns less its own channel.
        auto asList = [&](std::vector<std::string> row, const std::string& channel,
                          std::size_t channelAt) {
            if (one.hasShift()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(channelAt));
            row.insert(row.begin(), {c.name, channel});
            return row;
        };
        for (const CrystalNeed& n : one.needs()) {
            ASSERT_LT(needAt, radioNeeds.size());
            EXPECT_EQ(radioNeeds[needAt++],
                      asList(one.needTexts(n), hertzText(one.channelOf(n)), 3));
        }
        const auto rows = searchBox(one, box);
        EXPECT_FALSE(rows.empty());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_LT(matchAt, radioRows.size());
            const std::string channel = one.hasShift() ? rows[r][6] : hertzText(c.receive);
            EXPECT_EQ(radioRows[matchAt++], asList(rows[r], channel, 6));
        }
    }
    EXPECT_EQ(matchAt, radioRows.size());
    EXPECT_EQ(needAt, radioNeeds.size());
}

// ---- Bounds ---------------------------------------------------------------------------------

TEST(FinderBounds, RefusedOrLeftOutWithWordsThatSayWhy) {
    struct Case {
        const char* what;
        FinderSettings settings;
        const char* error;    // the message thrown, or "" for none
        std::size_t needs;    // rows of the needs table otherwise
        const char* leftOut;  // the left-out warning, or ""
    };
    const Case cases[] = {
        {"-m 12,12 counts once", oneChannel(442, 0, {12, 12}), "", 5, ""},
        {"--if 10.7,10.7 counts once", oneChannel(442, 0, {12}, {kIF1, kIF1}), "", 3, ""},
        {"a needed crystal beyond a double", oneChannel(145.5, 0, {1e-320}),
         "Floating point overflow", 0, ""},
        {"channel 0", oneChannel(0, 0, {12}), "The channel must be above 0 MHz", 0, ""},
        {"channel below 0", oneChannel(-5, 0, {12}), "The channel must be above 0 MHz", 0, ""},
        {"a shift past 0", oneChannel(5, -10, {1}), "", 2,
         "5 MHz: the transmitter would be on -5 MHz, at or below 0; its rows are left out\n"
         "5 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left out\n"
         "5 MHz: RX 21.4 Low would need a crystal at or below 0; its rows are left out"},
        {"a shift to exactly 0", oneChannel(7.6, -7.6, {1}, {}), "", 0,
         "7.6 MHz: the transmitter would be on 0 MHz, at or below 0; its rows are left out"},
        {"a shift to below 1 Hz", oneChannel(145.5, -145.4999999, {12}, {}), "", 0,
         "145.5 MHz: the transmitter would be below 1 Hz; its rows are left out"},
        {"an IF above the channel", oneChannel(15, 0, {1, 3}, {kIF2}), "", 4,
         "15 MHz: RX 21.4 Low would need a crystal at or below 0; its rows are left out"},
        {"a crystal below 1 Hz", oneChannel(0.000001, 0, {1, 2, 3}, {}), "", 1,
         "1E-6 MHz: TX Freq would need a crystal below 1 Hz at x2, x3; those rows are "
         "left out"},
        {"a crystal of 1 Hz", oneChannel(0.000012, 0, {12}, {}), "", 1, ""},
        {"a channel below 1 Hz", oneChannel(1e-320, 0, {12}), "The channel must be 1 Hz or more", 0,
         ""},
        {"a channel of 0.9 Hz", oneChannel(0.0000009, 0, {12}), "The channel must be 1 Hz or more",
         0, ""},
        {"the tolerance ceiling", oneChannel(442, 0, {12}, {kIF1}, 100000), "", 3, ""},
        {"above the ceiling", oneChannel(442, 0, {12}, {kIF1}, 100000.001),
         "The tolerance must be at most 100000 ppm", 0, ""},
        {"no tolerance", oneChannel(442, 0, {12}, {kIF1}, 0),
         "The tolerance must be a positive number of ppm", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const CrystalFinder f(c.settings);
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(f.needs().size(), c.needs);
            std::string left;
            for (const FinderLeftOut& l : f.leftOut()) left += (left.empty() ? "" : "\n") + l.text;
            EXPECT_EQ(left, c.leftOut);
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }

    // A channel list names the channel whose transmitter side was left out.
    FinderSettings s = oneChannel(0, 0, {1}, {kIF1});
    s.channels = {shiftedChannel(438.6125, -7.6, "Town"), shiftedChannel(5, -10, "Low")};
    const CrystalFinder f(s);
    ASSERT_EQ(f.leftOut().size(), 2u);
    EXPECT_EQ(f.leftOut()[0].channel, 1u);
    EXPECT_EQ(f.leftOut()[1].channel, 1u);
    EXPECT_EQ(
        f.leftOut(kComma)[0].text,
        "Low 5 MHz: the transmitter would be on -5 MHz, at or below 0; its rows are left out");
    EXPECT_EQ(f.leftOut(kComma)[1].text,
              "Low 5 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left out");
}

// A match refers to its crystal: the crystal's text and label are kept once, trimmed, however
// many needs it meets, and a crystal that meets none keeps nothing; what a match would show
// beyond a double is refused, never written as infinite.
TEST(FinderBounds, CrystalsAreKeptOnceAndNothingOverflows) {
    CrystalFinder f(oneChannel(100, 0, {1, 2}, {4}, kMaxTolerancePpm));
    const std::string blanks(1 << 20, ' ');
    const std::string label = "x1 label" + std::string(1000, '!');
    const std::string box = "50" + blanks + label + blanks + "\n" + "7" + blanks + "\n";
    const auto rows = searchBox(f, box);
    ASSERT_EQ(rows.size(), 3u);  // x2: 50, 48 and 52 MHz, the same crystal three times
    EXPECT_EQ(f.keptCrystals(), 1u);
    EXPECT_EQ(f.keptTextBytes(), std::string("50").size() + label.size());
    for (const auto& row : rows) EXPECT_EQ(row.back(), label);

    // 1.6e308 MHz pulled onto 1.5e308: the offset would be 1e310 kHz.
    CrystalFinder huge(oneChannel(1.5e308, 0, {1}, {}, kMaxTolerancePpm));
    try {
        searchBox(huge, "1e308\n1.6e308\n");
        ADD_FAILURE() << "no error";
    } catch (const FinderFileError& e) {
        EXPECT_EQ(finderFileErrorText("box.txt", e), "box.txt:2: Floating point overflow");
    }
}

// ---- The tables as texts ---------------------------------------------------------------------

// What the window sizes its columns by: the widest cell of each column, as the rows would give
// it one by one; and the CSV a table writes, which is the command line's.
TEST(FinderRows, WidestTextsAndCsv) {
    FinderSettings s = oneChannel(0, 0, {9, 12, 36}, {kIF1, kIF2}, 2000);
    s.channels = {shiftedChannel(438.6125, -7.6, "Town \xC3\xBC"), shiftedChannel(145.5, 0, "S20")};
    CrystalFinder f(s);
    TextLines box =
        TextLines::fromBytes("12,1251 caf\xC3\xA9 au lait\n16,1667 MHz\n11,9726\n12,5\n18,72\n");
    const std::atomic<bool> go{false};
    FinderOutcome out;
    searchCrystalBox(f, box, kComma, go, out);
    ASSERT_GT(out.matches.size(), 3u);
    for (const FinderRows table : {FinderRows(f), FinderRows(f, out.matches)}) {
        std::vector<std::string> widest(table.columns().size());
        std::string csv = "";
        const RowWriter writer(RowFormat::Csv, table.columns(), {}, ",");
        writer.header(csv, true);
        for (std::size_t r = 0; r < table.size(); ++r) {
            const auto cells = table.cells(r, kComma);
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (characterCount(cells[c]) > characterCount(widest[c])) widest[c] = cells[c];
            }
            const std::vector<std::string_view> views(cells.begin(), cells.end());
            writer.row(csv, views);
        }
        const auto got = table.widestTexts(kComma);
        ASSERT_EQ(got.size(), widest.size());
        for (std::size_t c = 0; c < widest.size(); ++c)
            EXPECT_EQ(characterCount(got[c]), characterCount(widest[c]))
                << table.columns()[c].title;
        std::string written;
        std::size_t drained = 0;
        table.write(written, RowFormat::Csv, false, kComma, [&](std::string& b) {
            drained += b.size();
            b.clear();
        });
        EXPECT_EQ(drained, 0u);  // a small table stays in one piece
        EXPECT_EQ(written, csv);
    }
    EXPECT_EQ(characterCount("caf\xC3\xA9"), 4u);
}

}  // namespace
}  // namespace xtal
