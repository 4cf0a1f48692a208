// The radios file: what it reads, the line and key each bad entry is told by, the text written
// back (every field and comment kept), and the file on disk (missing, a folder, too large).
#include "radios_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace xtal {
namespace {

namespace fs = std::filesystem;

// XTAL_TEST_DATA must be defined by the build as a quoted folder path. The tests below depend on
// this file's exact content: four radios in this order, and its comments word for word.
const std::string kExample = std::string(XTAL_TEST_DATA) + "/radios-example.toml";

// Binary mode keeps the bytes as they stand on disk, which the size limit test needs to count to
// exactly 1 MiB. A file that cannot be opened gives an empty text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RadiosFile, ReadsTheExample) {
    const RadiosFile file = readRadiosFile(kExample);
    // An ASSERT rather than an EXPECT, because the checks below index radios up to 3.
    ASSERT_EQ(file.radios.size(), 4u);

    // The radio is compared as a whole, so fields left unset here must also come out of the reader
    // with their default values.
    Radio portable;
    portable.name = "70 cm portable";
    portable.tx = CrystalFormula{24, 0};
    // The multiplier, then the offset in MHz: {24, 21.4} stands for 24x + 21.4, and an offset of 0
    // for a plain 24x.
    portable.rx = CrystalFormula{24, 21.4};
    portable.lower = 430;
    portable.upper = 440;
    portable.pullPpm = 30;
    portable.holder = "HC-25/U";
    portable.load = "series";
    portable.overtone = "3rd";
    portable.calibration = "±10 ppm";
    EXPECT_EQ(file.radios[0], portable);

    Radio mobile;
    mobile.name = "2 m mobile";
    mobile.tx = CrystalFormula{12, 0};
    mobile.rx = CrystalFormula{9, 10.7};
    mobile.lower = 144;
    mobile.upper = 146;
    mobile.holder = "HC-6/U";
    mobile.load = "32 pF";
    EXPECT_EQ(file.radios[1], mobile);  // pull 50 when not given

    EXPECT_EQ(file.radios[2].tx, (CrystalFormula{3, 11.6}));
    // A formula or band edge that the file does not give stays empty instead of becoming 0. That
    // is how a transmitter without a receiver is told from one with both.
    EXPECT_FALSE(file.radios[2].rx);
    EXPECT_EQ(file.radios[2].lower, 29.5);
    EXPECT_FALSE(file.radios[3].tx);
    // The sign belongs to the offset, so a subtraction such as 3x - 10.7 is held as {3, -10.7}.
    EXPECT_EQ(file.radios[3].rx, (CrystalFormula{3, -10.7}));
    EXPECT_FALSE(file.radios[3].lower);

    EXPECT_TRUE(file.headComments.starts_with("# The radios xtalplan knows"));
    EXPECT_TRUE(file.headComments.ends_with("and the order notes holder, load, overtone and "
                                            "calibration.\n"));
    ASSERT_EQ(file.commentsAbove.size(), 4u);
    EXPECT_EQ(file.commentsAbove[0], "# A 70 cm handheld: the transmitter multiplies by 24, the "
                                     "receiver mixes with a 21.4 MHz IF.\n");
    EXPECT_EQ(file.commentsAbove[3], "# A receiver only.\n");

    // The result points into file.radios, so it is good only while that vector lives and is not
    // resized. Names must match whole and in case: "2 m Mobile" and the beginning "2 m" both find
    // nothing.
    EXPECT_EQ(findRadio(file, "2 m mobile"), &file.radios[1]);
    EXPECT_EQ(findRadio(file, "2 m Mobile"), nullptr);
    EXPECT_EQ(findRadio(file, "2 m"), nullptr);
}

TEST(RadiosFile, BadEntriesNameTheLineAndTheKey) {
    struct Case {
        const char* what;
        std::string text;
        int64_t line;
        // Empty marks a text that is not valid TOML, where the parser fails before there is a key
        // to name.
        std::string key;
        // Left empty where only the line and key matter, as for the table inside a radio.
        std::string message;  // after "radios.toml:LINE: "
    };
    const std::string head = "[[radio]]\nname = \"2 m mobile\"\n";
    // One wording serves 0, -20.5, 100000.01 and nan. NaN compares false with both limits, so a
    // check that only asks "too low or too high?" would let it through.
    const std::string pullWords = "the pull must be a positive number of ppm up to 100000";
    // Used for a wrong count, a wrong type and infinite edges. [-inf, inf] is in rising order, so
    // the order check alone would accept it; a reversed band has its own words.
    const std::string bandWords =
        "must be two numbers, its lower and upper edge in MHz, such as [430, 440]";
    const Case cases[] = {
        {"no TOML", "[[radio]\nname = 1\n", 1, "", ""},
        {"unclosed text", head + "tx = \"12x\nrx = \"9x\"\n", 3, "", ""},
        {"top-level key", "colour = 1\n" + head + "tx = \"12x\"\n", 1, "colour",
         "colour: unknown key; the file holds [[radio]] tables only"},
        {"one table, not an array", "[radio]\nname = \"a\"\n", 1, "radio",
         "radio: must be [[radio]] tables"},
        {"radio a number", "radio = 3\n", 1, "radio", "radio: must be [[radio]] tables"},
        {"unknown key", head + "tx = \"12x\"\npul_ppm = 30\n", 4, "pul_ppm",
         "radio '2 m mobile': pul_ppm: unknown key; a radio has name, tx, rx, band, pull_ppm, "
         "holder, load, overtone, calibration"},
        {"misspelt name told first", "[[radio]]\nnmae = \"a\"\ntx = \"12x\"\n", 2, "nmae",
         "radio 1: nmae: unknown key; a radio has name, tx, rx, band, pull_ppm, holder, load, "
         "overtone, calibration"},
        {"a table in a radio", head + "tx = \"12x\"\n[radio.notes]\nx = 1\n", 4, "notes", ""},
        {"bad formula", head + "tx = \"12x\"\n\nrx = \"24x +\"\n", 5, "rx",
         "radio '2 m mobile': rx: '24x +' is not a crystal formula; write it as N·x + K, such "
         "as 9x + 10.7"},
        {"formula with a comma", head + "tx = \"2x - 21,4\"\n", 3, "tx",
         "radio '2 m mobile': tx: '2x - 21,4' is not a crystal formula: the offset '21,4' is "
         "not a number (the decimal separator is '.')"},
        {"formula not a text", head + "tx = 12\n", 3, "tx",
         "radio '2 m mobile': tx: must be a formula in quotes, such as \"9x + 10.7\""},
        {"neither formula", "\n" + head + "band = [144, 146]\n", 2, "tx",
         "radio '2 m mobile': a radio needs a transmitter or a receiver formula"},
        {"band reversed", head + "tx = \"12x\"\nband = [146, 144]\n", 4, "band",
         "radio '2 m mobile': band: the band's lower edge must lie below its upper edge"},
        {"band one number", head + "tx = \"12x\"\nband = [144]\n", 4, "band",
         "radio '2 m mobile': band: " + bandWords},
        {"band three numbers", head + "tx = \"12x\"\nband = [144, 145, 146]\n", 4, "band",
         "radio '2 m mobile': band: " + bandWords},
        {"band a text", head + "tx = \"12x\"\nband = [\"144\", 146]\n", 4, "band",
         "radio '2 m mobile': band: " + bandWords},
        {"band a number", head + "tx = \"12x\"\nband = 144\n", 4, "band",
         "radio '2 m mobile': band: " + bandWords},
        {"band infinite", head + "tx = \"12x\"\nband = [-inf, inf]\n", 4, "band",
         "radio '2 m mobile': band: " + bandWords},
        {"pull 0", head + "tx = \"12x\"\npull_ppm = 0\n", 4, "pull_ppm",
         "radio '2 m mobile': pull_ppm: " + pullWords},
        {"pull negative", head + "tx = \"12x\"\npull_ppm = -20.5\n", 4, "pull_ppm",
         "radio '2 m mobile': pull_ppm: " + pullWords},
        {"pull above", head + "tx = \"12x\"\npull_ppm = 100000.01\n", 4, "pull_ppm",
         "radio '2 m mobile': pull_ppm: " + pullWords},
        {"pull NaN", head + "tx = \"12x\"\npull_ppm = nan\n", 4, "pull_ppm",
         "radio '2 m mobile': pull_ppm: " + pullWords},
        {"pull a text", head + "tx = \"12x\"\npull_ppm = \"50\"\n", 4, "pull_ppm",
         "radio '2 m mobile': pull_ppm: must be a number of ppm, such as 50"},
        {"note not a text", head + "tx = \"12x\"\nload = 32\n", 4, "load",
         "radio '2 m mobile': load: must be a text in quotes"},
        {"missing name", "tx = 1\n", 1, "tx", "tx: unknown key; the file holds [[radio]] tables only"},
        {"missing name in a radio", head + "tx = \"12x\"\n\n[[radio]]\ntx = \"12x\"\n", 5, "name",
         "radio 2: a radio needs a name"},
        {"empty name", "[[radio]]\ntx = \"12x\"\nname = \"\"\n", 3, "name",
         "radio 1: name: a radio needs a name"},
        {"name not a text", "[[radio]]\nname = 7\ntx = \"12x\"\n", 2, "name",
         "radio 1: name: must be a text in quotes"},
        {"duplicate name", head + "tx = \"12x\"\n[[radio]]\nrx = \"9x\"\nname = \"2 m mobile\"\n",
         6, "name", "radio '2 m mobile': name: an earlier radio has this name, on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parseRadiosFile(c.text, "radios.toml");
            // ADD_FAILURE does not leave the test as FAIL would, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const RadiosFileError& e) {
            EXPECT_EQ(e.path, "radios.toml");
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.key, c.key);
            const std::string where = "radios.toml:" + std::to_string(c.line) + ": ";
            if (c.key.empty()) {  // toml++'s own words
                EXPECT_TRUE(e.message().starts_with(where + "TOML: ")) << e.message();
            } else if (!c.message.empty()) {
                EXPECT_EQ(e.message(), where + c.message);
            }
            // Checked for every case, including those without expected words: the message is the
            // path, the line and the reason, with nothing between or after.
            EXPECT_EQ(e.message(), where + e.reason);
        }
    }
}

// commentsAbove runs parallel to radios, so equal vectors also mean that each comment stayed with
// its radio.
void expectSameFile(const RadiosFile& a, const RadiosFile& b) {
    EXPECT_EQ(a.radios, b.radios);
    EXPECT_EQ(a.headComments, b.headComments);
    EXPECT_EQ(a.commentsAbove, b.commentsAbove);
}

TEST(RadiosFile, TextWrittenReadsBackToTheSameFile) {
    const RadiosFile example = readRadiosFile(kExample);
    const std::string text = radiosFileText(example);
    // The second argument only names the source in error messages; no file called "written" is
    // opened.
    expectSameFile(parseRadiosFile(text, "written"), example);
    // The program's own writing is stable: written again, the same bytes.
    EXPECT_EQ(radiosFileText(parseRadiosFile(text, "written")), text);
    // The order of the keys is the header's, whatever the order typed.
    const RadiosFile shuffled = parseRadiosFile(
        "[[radio]]\nload = \"series\"\npull_ppm = 20\nrx = \"x*3+10.7\"\nname = \"r\"\n", "t");
    // The formula is written in one form whatever was typed, so "x*3+10.7" becomes "3x + 10.7".
    // Fields that were not given, here tx and band, get no line.
    EXPECT_EQ(radiosFileText(shuffled),
              "[[radio]]\nname = \"r\"\nrx = \"3x + 10.7\"\npull_ppm = 20\nload = \"series\"\n");

    // Texts that need escapes, numbers of every size, comments of every place.
    Radio odd;
    // The space after \x07 is needed: a hex escape takes every hex digit that follows, and the
    // "de" of "del" would be drawn into it.
    odd.name = "quote \" backslash \\ tab\t line\n bell\x07 del\x7F é ✓";
    // The offsets must survive being turned into formula text and parsed again, both a very small
    // negative one and one with fifteen digits.
    odd.tx = CrystalFormula{999, -0.00001};
    odd.rx = CrystalFormula{1, 123456.789012345};
    odd.lower = 1e-5;
    odd.upper = 1.5e20;
    odd.pullPpm = 0.001;
    odd.holder = "C:\\crystals";
    odd.load = "'single' \"double\"";
    odd.overtone = "\r\f\b";
    odd.calibration = "±10 ppm";
    Radio plain;
    plain.name = "plain";
    plain.rx = CrystalFormula{12, 0};
    plain.lower = -3;
    // Written without a point or exponent, this edge and the -3 are TOML integers, so the reader
    // has to accept integers as well as floats for a band.
    plain.upper = 123456789012345;
    RadiosFile file;
    file.radios = {odd, plain};
    // The blank line inside the head comments is part of them and must come back.
    file.headComments = "# top\n\n# still the top\n";
    // One entry for each radio, with an empty text where there is no comment.
    file.commentsAbove = {"# above the first\n#second line\n", ""};
    const std::string written = radiosFileText(file);
    SCOPED_TRACE(written);
    // Checks the written form itself, since a round trip alone would also accept other spellings
    // of the same numbers.
    EXPECT_NE(written.find("band = [1E-5, 1.5E20]"), std::string::npos);
    EXPECT_NE(written.find("band = [-3, 123456789012345]"), std::string::npos);
    expectSameFile(parseRadiosFile(written, "written"), file);
}

TEST(RadiosFile, CommentsKeepTheirPlaces) {
    struct Case {
        const char* what;
        std::string text;
        std::string head;
        std::vector<std::string> above;
    };
    const std::string radio = "[[radio]]\nname = \"a\"\ntx = \"12x\"\n";
    const std::string radio2 = "[[radio]]\nname = \"b\"\ntx = \"12x\"\n";
    // Comment lines touching a [[radio]] line belong to that radio. Above the first radio,
    // whatever a blank line parts from it goes to the head; between radios such loose lines are
    // dropped. Indents and carriage returns are removed, and so are blank lines around the head.
    // The last case puts "# inside" directly above the second radio, but as part of a multi-line
    // text, so a reader that only looks for a leading "#" would take it wrongly.
    const Case cases[] = {
        {"none", radio, "", {""}},
        {"only comments", "# one\n\n  # two\n", "# one\n\n# two\n", {}},
        {"right above the first is its own", "# a's\n" + radio, "", {"# a's\n"}},
        {"top parted by a blank line", "\n# top\n\n\n# a's\n" + radio, "# top\n", {"# a's\n"}},
        {"between radios", radio + "\n# b's\r\n# more\n" + radio2, "", {"", "# b's\n# more\n"}},
        {"a key's own comment is lost", radio + "load = \"x\" # not kept\n" + radio2, "",
         {"", ""}},
        {"not across a blank line", radio + "# loose\n\n" + radio2, "", {"", ""}},
        {"a text's line is no comment",
         "[[radio]]\nname = \"a\"\ntx = \"12x\"\nholder = \"\"\"\n# inside\"\"\"\n" + radio2, "",
         {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RadiosFile file = parseRadiosFile(c.text, "t");
        EXPECT_EQ(file.headComments, c.head);
        EXPECT_EQ(file.commentsAbove, c.above);
        // What was kept must be stable: writing and reading it again may lose or move nothing
        // more, even with no radios at all.
        expectSameFile(parseRadiosFile(radiosFileText(file), "t"), file);
    }
    // Comment lines the editor gave without "#" are made comments, not keys.
    RadiosFile file = parseRadiosFile(radio, "t");
    // The "#" is put straight before the line with no space added. Without it the line would be
    // read as TOML and fail.
    file.commentsAbove = {"typed without a hash\n"};
    EXPECT_EQ(parseRadiosFile(radiosFileText(file), "t").commentsAbove[0],
              "#typed without a hash\n");
}

class RadiosFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it chose.
        char pattern[] = "/tmp/radios-file-test-XXXXXX";
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(RadiosFileOnDisk, MissingFolderOrLargeFile) {
    // Missing: no radios yet, not an error.
    const RadiosFile none = readRadiosFile(dir_ + "/radios.toml");
    EXPECT_TRUE(none.radios.empty());
    EXPECT_TRUE(none.headComments.empty());

    const auto refused = [](const std::string& path) {
        try {
            readRadiosFile(path);
        } catch (const RadiosFileError& e) {
            EXPECT_EQ(e.path, path);
            EXPECT_EQ(e.line, 0);
            EXPECT_TRUE(e.message().starts_with(path + ": ")) << e.message();
            return e.reason;
        }
        ADD_FAILURE() << path << " read";
        // Both returns must have the same type for the lambda's type to be deduced, hence a
        // std::string and not "".
        return std::string();
    };
    fs::create_directory(dir_ + "/folder");
    EXPECT_EQ(refused(dir_ + "/folder"), "is a folder, not a radios file");

    const std::string fifo = dir_ + "/fifo";
    // Nothing ever writes to this pipe, so an ordinary open for reading would wait forever. The
    // reader has to look at the kind of file first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(refused(fifo), "is not a regular file");

    // 1 MiB is read; a byte more is refused.
    const std::string comment = "# " + std::string(1000, 'c') + "\n";
    // Filled from the front, so the example's own text stays whole at the end. Each comment line
    // is 1003 bytes; once another would pass 1048576, fewer than 1003 line breaks make up the
    // rest.
    std::string big = fileText(kExample);
    while (big.size() + comment.size() <= (1u << 20)) big.insert(0, comment);
    big.insert(0, std::string((1u << 20) - big.size(), '\n'));
    ASSERT_EQ(big.size(), 1u << 20);
    {
        // Each unnamed stream is closed at the end of its statement, so the files are fully
        // written before they are read below.
        std::ofstream(dir_ + "/big.toml", std::ios::binary) << big;
        std::ofstream(dir_ + "/too-big.toml", std::ios::binary) << big << '\n';
    }
    EXPECT_EQ(readRadiosFile(dir_ + "/big.toml").radios.size(), 4u);
    EXPECT_EQ(refused(dir_ + "/too-big.toml"),
              "is larger than 1 MiB; a radios file is a few kilobytes");

    // A bad file read from disk names its path.
    std::ofstream(dir_ + "/bad.toml") << "[[radio]]\nname = \"a\"\n";
    try {
        readRadiosFile(dir_ + "/bad.toml");
        ADD_FAILURE() << "read";
    } catch (const RadiosFileError& e) {
        EXPECT_EQ(e.message(),
                  dir_ + "/bad.toml:1: radio 'a': a radio needs a transmitter or a receiver formula");
    }
}

TEST(RadiosFile, DefaultPath) {
    struct Case {
        const char* config;  // null: unset
        const char* home;
        std::string path;
    };
    // XDG_CONFIG_HOME counts only when it is an absolute path. Relative, empty and unset all fall
    // back to .config under HOME, and with neither variable the path is empty.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/xtalplan/radios.toml"},
        {"relative", "/home/u", "/home/u/.config/xtalplan/radios.toml"},
        {"", "/home/u", "/home/u/.config/xtalplan/radios.toml"},
        {nullptr, "/home/u", "/home/u/.config/xtalplan/radios.toml"},
        {nullptr, nullptr, ""},
        {"/cfg", nullptr, "/cfg/xtalplan/radios.toml"},
    };
    // Null removes the variable, which is a different state from setting it to an empty text; the
    // cases need both.
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied before the loop, because later setenv and unsetenv calls may invalidate what getenv
    // returned. Afterwards the pointer itself only tells whether the variable was set.
    const std::string savedConfig = config ? config : "";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        // An EXPECT, so that a mismatch still reaches the lines below that restore the environment
        // for the tests that follow.
        EXPECT_EQ(defaultRadiosPath(), c.path);
    }
    set("XDG_CONFIG_HOME", config ? savedConfig.c_str() : nullptr);
    set("HOME", home ? savedHome.c_str() : nullptr);
}

}  // namespace
}  // namespace xtal
