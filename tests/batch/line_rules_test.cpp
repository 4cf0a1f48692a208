// The line reader's rules under every policy: line ends, lone CRs, Ctrl-Z, the first empty
// line, blocks.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch_test_util.h"
#include "crystal_list.h"
#include "text_lines.h"

namespace xtal {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;
constexpr std::size_t kBlock = CrystalListReader::kBlockSize;

// Every kind of file the line reader reads: the line rules hold for each, and where the
// list ends is what tells them apart.
struct PolicyCase {
    const char* name;
    LinePolicy policy;
};
const PolicyCase kPolicies[] = {
    {"crystal list", kCrystalListPolicy},
    {"finder text", kFinderTextPolicy},
};

Lines rawLines(LineReader& r) {
    Lines out;
    std::string line;
    while (r.next(line, false)) out.push_back(line);
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(r.lineNo(), static_cast<int64_t>(out.size()));  // each line counted once
    EXPECT_FALSE(r.next(line, false));  // the end stays the end
    return out;
}

Lines rawLinesOfBytes(std::string_view bytes, const LinePolicy& policy = kCrystalListPolicy) {
    auto r = LineReader::fromBytes(bytes, policy);
    return rawLines(r);
}

Lines rawLinesOfFile(const std::string& path, const LinePolicy& policy = kCrystalListPolicy) {
    LineReader r(path, policy);
    return rawLines(r);
}

// The rules written the plainest way, one byte at a time, to compare the reader against.
Lines referenceLines(std::string_view in, bool endAtEmptyLine = true) {
    Lines out;
    std::size_t i = 0;
    while (i < in.size() && in[i] != '\x1A') {
        std::string line;
        while (i < in.size()) {
            const char c = in[i];
            if (c == '\x1A') break;
            ++i;
            if (c == '\n') break;
            if (c == '\r') {
                if (i < in.size() && in[i] == '\n') {
                    ++i;
                    break;
                }
                continue;
            }
            line += c;
        }
        if (line.empty() && endAtEmptyLine) break;
        out.push_back(line);
    }
    return out;
}

std::string bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}

TEST(LineRules, Table) {
    struct Case {
        const char* name;
        std::string in;
        Lines lines;  // a crystal list's
        std::optional<Lines> toEnd = std::nullopt;  // a file read to its end, where it differs
    };
    // clang-format off
    const Case cases[] = {
        {"empty file", "", {}},
        {"LF", "36.8\n37.2\n", {"36.8", "37.2"}},
        {"CR LF", "36.8\r\n37.2\r\n", {"36.8", "37.2"}},
        {"mixed ends", "1\r\n2\n3\r\n", {"1", "2", "3"}},
        {"last line without end", "36.8\n37.2", {"36.8", "37.2"}},
        {"single line without end", "5", {"5"}},
        {"empty line ends the list", "36.8\n\n37.2\n", {"36.8"}, Lines{"36.8", "", "37.2"}},
        {"empty CR LF line ends the list", "36.8\r\n\r\n37.2\r\n", {"36.8"},
         Lines{"36.8", "", "37.2"}},
        {"first line empty", "\n36.8\n", {}, Lines{"", "36.8"}},
        {"first line empty, CR LF", "\r\n36.8\r\n", {}, Lines{"", "36.8"}},
        {"blank line is not empty", "1\n \n2\n", {"1", " ", "2"}},
        {"blanks kept", "  36.8  \r\n", {"  36.8  "}},
        {"tab kept", "\t36.8\n", {"\t36.8"}},
        {"lone CR dropped", "36.8\r3\n", {"36.83"}},
        {"CR at the end of the file", "36.8\r", {"36.8"}},
        {"CR CR LF", "1\r\r\n2\n", {"1", "2"}},
        {"only a CR", "\r", {}, Lines{""}},
        {"line of a lone CR ends the list", "1\n\r\n2\n", {"1"}, Lines{"1", "", "2"}},
        {"line of lone CRs ends the list", "1\n\r\r\n2\n", {"1"}, Lines{"1", "", "2"}},
        {"LF CR is an end and a dropped CR", "1\n\r2\n", {"1", "2"}},
        {"Ctrl-Z after the last line end", "36.8\r\n\x1A" "37.2\r\n", {"36.8"}},
        {"Ctrl-Z inside a line", "36.8\x1A" "37.2\r\n", {"36.8"}},
        {"Ctrl-Z after a lone CR", "36.8\r\x1A" "37.2", {"36.8"}},
        {"Ctrl-Z after a line of a lone CR", "36.8\n\r\x1A" "37.2", {"36.8"}, Lines{"36.8", ""}},
        {"Ctrl-Z first", "\x1A" "36.8\n", {}},
        {"Ctrl-Z alone at the end", "36.8\n\x1A", {"36.8"}},
        {"byte-order mark kept", "\xEF\xBB\xBF" "36.8\n", {"\xEF\xBB\xBF" "36.8"}},
        {"NUL bytes are text", bytes("1\0" "2\n\0\n", 6), {bytes("1\0" "2", 3), bytes("\0", 1)}},
        {"UTF-16 LE", bytes("\xFF\xFE" "5\0\n\0" "6\0\n\0", 10),
         {bytes("\xFF\xFE" "5\0", 4), bytes("\0" "6\0", 3), bytes("\0", 1)}},
    };
    // clang-format on
    TempDir dir;
    for (const PolicyCase& p : kPolicies) {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Lines& want = p.policy.endAtEmptyLine ? c.lines : c.toEnd.value_or(c.lines);
            EXPECT_EQ(rawLinesOfBytes(c.in, p.policy), want);
            EXPECT_EQ(rawLinesOfFile(dir.write("list.txt", c.in), p.policy), want);
            EXPECT_EQ(referenceLines(c.in, p.policy.endAtEmptyLine), want);  // the model agrees
        }
    }
}

// The same rules where a line end, a CR or a Ctrl-Z falls on a block boundary of the file;
// the lines' count (a box's error names its line by it) included.
TEST(LineRules, BlockBoundaries) {
    const std::string a(kBlock - 1, 'a');  // fills a block but for its last byte
    const std::string b(kBlock, 'b');      // fills a block exactly
    struct Case {
        const char* name;
        std::string in;
        Lines lines;
        std::optional<Lines> toEnd = std::nullopt;
    };
    const Case cases[] = {
        {"CR ends a block, LF starts the next", a + "\r\n" + "x\n" + "y", {a, "x", "y"}},
        {"lone CR ends a block", a + "\r" + "x\n", {a + "x"}},
        {"LF ends a block", a + "\n" + "x", {a, "x"}},
        {"empty line at the block start", a + "\n" + "\n" + "x", {a}, Lines{a, "", "x"}},
        {"Ctrl-Z starts the second block", b + "\x1A" + "x", {b}},
        {"CR alone in the second block", b + "\r", {b}},
        {"a line of three blocks", b + b + b + "\r\nx", {b + b + b, "x"}},
        {"no line end at all", b + "x", {b + "x"}},
    };
    TempDir dir;
    for (const PolicyCase& p : kPolicies) {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Lines& want = p.policy.endAtEmptyLine ? c.lines : c.toEnd.value_or(c.lines);
            EXPECT_EQ(rawLinesOfFile(dir.write("list.txt", c.in), p.policy), want);
            EXPECT_EQ(rawLinesOfBytes(c.in, p.policy), want);
        }
    }
}

// Whether the list ended at an empty line (a front end says so), not at a Ctrl-Z or the end
// of the input; a file read to its end never ends so.
TEST(LineRules, EndAtAnEmptyLineIsTold) {
    struct Case {
        const char* name;
        std::string in;
        bool emptyEnd;
    };
    const Case cases[] = {
        {"one line after", "36.8\r\n\r\n37.2\r\n", true},
        {"the first line empty", "\n37.2", true},
        {"a lone CR line is empty too", "36.8\n\r\n37\n", true},
        {"end of the input", "36.8\n37.2\n", false},
        {"Ctrl-Z after a line end", "36.8\n\x1A\n37.2\n", false},
        {"empty text before a Ctrl-Z", "36.8\n\r\x1A\n37.2\n", false},
    };
    TempDir dir;
    for (const PolicyCase& p : kPolicies) {
        SCOPED_TRACE(p.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            for (const bool file : {false, true}) {
                auto r = file ? LineReader(dir.write("list.txt", c.in), p.policy)
                              : LineReader::fromBytes(c.in, p.policy);
                rawLines(r);
                EXPECT_EQ(r.endedAtEmptyLine(), c.emptyEnd && p.policy.endAtEmptyLine);
            }
        }
    }
}

// Random lists of the bytes that matter, against the plain model: in memory (many small
// ones) and as files of several blocks (long lines, line ends across block boundaries).
TEST(LineRules, RandomListsMatchTheModel) {
    for (const PolicyCase& p : kPolicies) {
        SCOPED_TRACE(p.name);
        const bool endAtEmpty = p.policy.endAtEmptyLine;
        std::mt19937 rng(20220201);
        const char alphabet[] = {'1', '.', ' ', '\r', '\r', '\n', '\xE9', '\x1A', '\0'};
        for (int n = 0; n < 3000; ++n) {
            std::string in(rng() % 40, '\0');
            for (auto& ch : in) ch = alphabet[rng() % sizeof alphabet];
            SCOPED_TRACE(testing::PrintToString(in));
            ASSERT_EQ(rawLinesOfBytes(in, p.policy), referenceLines(in, endAtEmpty));
        }
        TempDir dir;
        for (int n = 0; n < 12; ++n) {
            // Few line ends (an empty line would end a list early), CRs often, no Ctrl-Z.
            std::string in(3 * kBlock + rng() % kBlock, 'x');
            for (auto& ch : in) {
                const auto r = rng() % 1000;
                ch = r < 3 ? '\n' : r < 40 ? '\r' : r < 50 ? ' ' : static_cast<char>('0' + r % 10);
            }
            const Lines expected = referenceLines(in, endAtEmpty);
            ASSERT_GT(expected.size(), 3u);
            ASSERT_EQ(rawLinesOfFile(dir.write("big.txt", in), p.policy), expected);
        }
    }
}

TEST(LineRules, LinesAsTextAreWindows1252) {
    // clang-format off
    const std::string in = "\xEF\xBB\xBF" "36.8\r\n4\xB0" "5\x80\r\n\x81\x8D\x8F\x90\x9D\n";
    auto r = CrystalListReader::fromBytes(in);
    Lines text;
    std::string line;
    while (r.nextLine(line)) text.push_back(line);
    const Lines expected = {"\xC3\xAF\xC2\xBB\xC2\xBF" "36.8", "4\xC2\xB0" "5\xE2\x82\xAC",
                            "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"};
    // clang-format on
    EXPECT_EQ(text, expected);

    // A long line with high bytes in every block decodes as a whole.
    std::string longLine;
    for (std::size_t i = 0; longLine.size() < 3 * kBlock; ++i)
        longLine += (i % 7 == 0) ? '\xE9' : '3';
    TempDir dir;
    CrystalListReader f(dir.write("long.txt", longLine + "\r\n5\n"));
    ASSERT_TRUE(f.nextLine(line));
    EXPECT_EQ(line, cp1252ToUtf8(longLine));
    ASSERT_TRUE(f.nextLine(line));
    EXPECT_EQ(line, "5");
    EXPECT_FALSE(f.nextLine(line));
}

// The list is the file as it stood at opening: what a writer appends meanwhile is not read,
// so a file that keeps growing cannot keep a run going for ever.
TEST(LineRules, FileGrowingWhileReadEndsAtItsSizeWhenOpened) {
    TempDir dir;
    const std::string path = dir.write("grow.txt", "36.8\n37.2\n");
    CrystalListReader r(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "12.5\n13.5\n";
    }
    EXPECT_EQ(rawLines(r), (Lines{"36.8", "37.2"}));
}

TEST(LineRules, FileRemovedAfterOpeningIsStillRead) {
    TempDir dir;
    const std::string path = dir.write("gone.txt", "36.8\n37.2");
    CrystalListReader r(path);
    std::filesystem::remove(path);
    EXPECT_EQ(rawLines(r), (Lines{"36.8", "37.2"}));
}

TEST(LineRules, CloseEndsTheListAndTheDescriptor) {
    TempDir dir;
    const int before = test::openFdCount();
    CrystalListReader r(dir.write("list.txt", "1\n2\n"));
    EXPECT_GE(r.fd(), 0);
    EXPECT_EQ(test::openFdCount(), before + 1);
    std::string line;
    ASSERT_TRUE(r.nextLine(line));
    r.close();
    EXPECT_EQ(r.fd(), -1);
    EXPECT_EQ(test::openFdCount(), before);
    EXPECT_FALSE(r.nextLine(line));

    // A moved reader keeps one descriptor, closed once.
    {
        CrystalListReader a(dir.file("list.txt"));
        CrystalListReader b(std::move(a));
        EXPECT_EQ(a.fd(), -1);  // NOLINT: a moved-from reader is defined
        EXPECT_EQ(rawLines(b), (Lines{"1", "2"}));
        EXPECT_EQ(test::openFdCount(), before + 1);
    }
    EXPECT_EQ(test::openFdCount(), before);
}

// A line longer than the limit ends the read with a clear error instead of taking all
// memory: here a sparse file of 1 GiB of NUL bytes, no line end, on no disk space.
TEST(LineRules, OverlongLineEndsTheRead) {
    TempDir dir;
    const std::string path = dir.write("sparse.txt", "");
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    CrystalListReader r(path);
    r.setMaxLineText(1 << 20);
    std::string line;
    try {
        r.nextRawLine(line);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EFBIG);
        EXPECT_EQ(std::string(e.what()), "I/O error 27");
    }
    EXPECT_LT(line.size(), (1u << 20) + 2 * kBlock);

    // At the limit a line still reads.
    const std::string atLimit = std::string(1000, '5') + "\n";
    auto m = CrystalListReader::fromBytes(atLimit);
    m.setMaxLineText(1000);
    EXPECT_TRUE(m.nextRawLine(line));
    EXPECT_EQ(line.size(), 1000u);
}

}  // namespace
}  // namespace xtal
