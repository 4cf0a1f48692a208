// Crystal lists no one should pick, run to their end: a line of a hundred megabytes, NUL
// bytes, UTF-16, streams that never end, a file that grows or shrinks while it is read, a
// file gone before it is opened. Each run ends, with a clear message, and keeps its rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch_test_util.h"
#include "crystal_list.h"

namespace xtal {
namespace {

using test::Fields;
using test::kBefore;
using test::kCrystalBefore;
using test::stateBefore;
using test::TempDir;

const std::string NA(kNotApplicable);
const Fields F36 = {"442", NA, "431.3", NA, NA};  // 36.83333 x 12, band 430..450

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The single line of HugeLine. 100 MB as the text says; the sanitizer build, where every
// byte is checked several times over, reads a tenth of it.
constexpr std::size_t kHugeLine = kSanitized ? std::size_t{10} << 20 : std::size_t{100} << 20;

TFormatSettings fullStop() {
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    return fs;
}
const TFormatSettings kStop = fullStop();

enum class Kind { None, Convert, Overflow, InOut };

struct Outcome {
    Kind kind = Kind::None;
    int code = 0;
    std::string message;  // the whole message, NUL bytes included
};

template <typename Run>
Outcome capture(Run&& run) {
    Outcome o;
    try {
        run();
    } catch (const EConvertError& e) {
        o = {Kind::Convert, 0, e.message()};
    } catch (const EOverflow& e) {
        o = {Kind::Overflow, 0, e.message()};
    } catch (const EInOutError& e) {
        o = {Kind::InOut, e.ErrorCode, e.message()};
    }
    return o;
}

// The table as the window holds it after one "Calculate single": the row that every
// hostile run must leave alone.
ResultsTable tableWithOneRow() {
    ResultsTable t;
    OpenUpStringGrid(t);
    t.RowCount = 1;
    calculateSingle({"36.83333", "430", "450", "12", -1}, t, kStop);
    return t;
}

// Row r's crystal cell, or "" when the row was never written.
std::string crystalAt(const ResultsTable& t, int32_t r) {
    return std::string(t.cell(0, r));
}

std::string notANumber(std::string_view text) {
    // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) about "'" + std::string.
    std::string m = "'";
    m += text;
    m += "' is not a valid floating point value";
    return m;
}

// The digit pattern of the huge line, so it can be checked without a second copy.
char hugeLineByte(std::size_t i) {
    return static_cast<char>('0' + i % 10);
}

// One line of kHugeLine digits between two good lines, written in pieces. As one number it
// lies far beyond any range, so it is not a number, and the message holds all of it.
TEST(HostileFiles, HugeLineEndsTheRunWithTheWholeLineInTheMessage) {
    TempDir dir;
    const std::string path = dir.file("huge.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "36.83333\r\n";
        std::string piece(std::size_t{1} << 20, '\0');
        for (std::size_t done = 0; done < kHugeLine; done += piece.size()) {
            for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = hugeLineByte(done + i);
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        out << "\r\n37.2\r\n";
        ASSERT_TRUE(out.good());
    }
    ResultsTable table = tableWithOneRow();
    ListRunState state = stateBefore();
    const int fds = test::openFdCount();
    bool converted = false;
    try {
        runCrystalList(path, {}, table, state, kStop);
    } catch (const EConvertError& e) {
        converted = true;
        // The message is the conversion message around exactly the line (checked in
        // place: every copy of it is another hundred megabytes).
        const std::string_view m = e.message();
        const std::string_view head = "'", tail = "' is not a valid floating point value";
        ASSERT_EQ(m.size(), head.size() + kHugeLine + tail.size());
        EXPECT_TRUE(m.substr(0, head.size()) == head);
        EXPECT_TRUE(m.substr(head.size(), kHugeLine) == state.crystal);
        EXPECT_TRUE(m.substr(head.size() + kHugeLine) == tail);
    }
    ASSERT_TRUE(converted);
    // The crystal field holds the whole line, byte for byte.
    ASSERT_EQ(state.crystal.size(), kHugeLine);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kHugeLine; ++i) wrong += state.crystal[i] != hugeLineByte(i);
    EXPECT_EQ(wrong, 0u);

    // The row before the run and the row of the first line stay; the third line is not read.
    EXPECT_EQ(state.lineNo, 2);
    EXPECT_EQ(state.fields, F36);
    EXPECT_EQ(table.RowCount, 3);
    EXPECT_EQ(crystalAt(table, 1), "36.83333");
    EXPECT_EQ(crystalAt(table, 2), "36.83333");
    EXPECT_EQ(crystalAt(table, 3), "");
    EXPECT_EQ(test::openFdCount(), fds);
}

// Files saved by other programs: the first line that is no number ends the run, and the
// message shows every byte of it (NUL bytes included, through the code page), so the user
// sees what the file holds.
TEST(HostileFiles, BinaryAndUtf16ListsNameTheWholeFailingLine) {
    // clang-format off
    const std::string nulFile(4096, '\0');
    const std::string afterRow = "36.83333\r\n" + std::string(100, '\0') + "\r\n37.2\r\n";
    const std::string utf16le("\xFF\xFE" "3\0" "7\0" ".\0" "2\0" "\r\0\n\0", 14);
    const std::string utf16be("\xFE\xFF" "\0" "3\0" "7\0" ".\0" "2\0\r\0\n", 14);
    // clang-format on
    struct Case {
        const char* name;
        std::string file;
        int32_t rowsAdded;
        std::string failingLine;  // as text, what the crystal field and the message show
    };
    const Case cases[] = {
        {"a file of NUL bytes", nulFile, 0, nulFile},
        {"NUL bytes after a good line", afterRow, 1, std::string(100, '\0')},
        // The CR is followed by a NUL, not by the LF: it is dropped, and the line runs on
        // to the LF, taking the NUL between them.
        {"UTF-16 LE with its mark", utf16le, 0,
         cp1252ToUtf8(utf16le.substr(0, 10) + std::string(1, '\0'))},
        {"UTF-16 BE with its mark", utf16be, 0,
         cp1252ToUtf8(utf16be.substr(0, 11) + std::string(1, '\0'))},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("list.txt", c.file);
        ResultsTable table = tableWithOneRow();
        ListRunState state = stateBefore();
        const Outcome o = capture([&] { runCrystalList(path, {}, table, state, kStop); });
        EXPECT_EQ(o.kind, Kind::Convert);
        EXPECT_EQ(o.message, notANumber(c.failingLine));
        EXPECT_EQ(errorBoxText(o.message), notANumber(c.failingLine) + ".");
        EXPECT_EQ(state.crystal, c.failingLine);
        EXPECT_EQ(table.RowCount, 2 + c.rowsAdded);
        EXPECT_EQ(crystalAt(table, 1), "36.83333");
        for (int32_t r = 2; r < table.RowCount; ++r) EXPECT_EQ(crystalAt(table, r), "36.83333");
    }
}

// Names that lead to endless or blocking streams: refused before a byte is read, promptly
// (a read from any of them would never end or would block), and nothing of the table or
// the fields changes.
TEST(HostileFiles, EndlessStreamsAreRefusedAtOnce) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.txt"));
    std::filesystem::create_symlink("/dev/urandom", dir.file("random.txt"));

    // A FIFO whose writer has filled it and keeps it open: reading it would never end.
    const std::string fifo = dir.file("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // no wait for a reader
    ASSERT_GE(writer, 0);
    const std::string lines = "36.83333\r\n37.2\r\n";
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));

    // A listening Unix socket under a list's name.
    const std::string socketPath = dir.file("socket.txt");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(sock, 1), 0);

    const char* const names[] = {"zero.txt", "random.txt", "fifo.txt", "socket.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ResultsTable table = tableWithOneRow();
        ListRunState state = stateBefore();
        const int fds = test::openFdCount();
        const auto start = std::chrono::steady_clock::now();
        const Outcome o = capture([&] { runCrystalList(dir.file(name), {}, table, state, kStop); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(o.kind, Kind::InOut);
        EXPECT_EQ(o.code, kNotRegularFileError);
        EXPECT_EQ(o.message, "I/O error 29");
        EXPECT_EQ(table.RowCount, 2);
        EXPECT_EQ(state.crystal, kCrystalBefore);
        EXPECT_EQ(state.fields, kBefore);
        EXPECT_EQ(test::openFdCount(), fds);
    }
    // The FIFO's bytes are still there: the refusal read nothing.
    char buf[64];
    EXPECT_EQ(::read(writer, buf, sizeof buf), static_cast<ssize_t>(lines.size()));
    ::close(writer);
    ::close(sock);
}

// A writer keeps appending while the run reads. The run reads the list as it stood when it
// was opened and ends, however fast the writer is. The writer gives up on its own after a
// while, so a reader that followed the growth fails the row count instead of hanging.
TEST(HostileFiles, FileGrowingWhileTheRunReadsEnds) {
    TempDir dir;
    constexpr int kLines = 100000;  // about 1 MB: many blocks to read while the writer works
    std::string initial;
    for (int i = 0; i < kLines; ++i) initial += "36.83333\r\n";
    const std::string path = dir.write("grow.txt", initial);

    ResultsTable table = tableWithOneRow();
    ListRunState state = stateBefore();
    CrystalListReader reader(path);  // the list is chosen and opened ...

    std::atomic<bool> runDone{false};
    std::atomic<long long> appended{0};
    std::thread writer([&] {  // ... and grows from here on
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::string chunk = [] {
            std::string s;
            for (int i = 0; i < 1000; ++i) s += "37.2\r\n";
            return s;
        }();
        // About 6 MB a second, for at most 30 s: enough to outpace the run's reading of
        // the appended part, if it read it at all.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!runDone && std::chrono::steady_clock::now() < giveUp) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            out.flush();
            appended += static_cast<long long>(chunk.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Outcome o = capture([&] { runCrystalList(reader, {}, table, state, kStop); });
    runDone = true;
    writer.join();

    EXPECT_EQ(o.kind, Kind::None) << o.message;
    EXPECT_GT(appended.load(), 0);
    EXPECT_EQ(state.rowsAppended, kLines);  // no "37.2" row: nothing appended was read
    EXPECT_EQ(table.RowCount, 2 + kLines);
    EXPECT_EQ(crystalAt(table, 1 + kLines), "36.83333");
    EXPECT_EQ(state.crystal, "36.83333");
}

// The other way round: the file is cut short after it was opened. The run reads what is
// left and ends without an error; a line cut in two counts as the text that remains.
TEST(HostileFiles, FileCutShortWhileTheRunReadsEnds) {
    constexpr std::size_t kBlock = CrystalListReader::kBlockSize;
    constexpr int kLines = 20000;  // 200,000 bytes: several blocks
    std::string initial;
    for (int i = 0; i < kLines; ++i) initial += "36.83333\r\n";
    struct Case {
        const char* name;
        std::uintmax_t cutTo;
        bool firstBlockRead;  // the reader holds its first block when the file is cut
        int64_t lines;        // lines read in all (each shows a value, so adds a row)
        std::string lastLine;
    };
    const Case cases[] = {
        {"cut to nothing", 0, false, 0, kCrystalBefore},
        {"cut at a line end", 10 * 7001, false, 7001, "36.83333"},
        {"cut inside a line", 10 * 7001 + 4, false, 7002, "36.8"},
        // The first block ends inside line 6554; 8 bytes of the next block remain.
        {"cut after the first block was read", kBlock + 8, true, 6555, "36.8"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("cut.txt", initial);
        ResultsTable table = tableWithOneRow();
        ListRunState state = stateBefore();
        CrystalListReader reader(path);
        std::string first;
        if (c.firstBlockRead) {
            ASSERT_TRUE(reader.nextLine(first));
        }
        std::filesystem::resize_file(path, c.cutTo);
        const Outcome o = capture([&] { runCrystalList(reader, {}, table, state, kStop); });
        EXPECT_EQ(o.kind, Kind::None) << o.message;
        EXPECT_EQ(state.rowsAppended + (c.firstBlockRead ? 1 : 0), c.lines);
        EXPECT_EQ(state.crystal, c.lastLine);
    }
}

// The user chose a list in the dialog; before the run opens it, it is deleted (or its
// folder is). The run ends with the message for a missing file and changes nothing.
TEST(HostileFiles, FileGoneBetweenChoosingAndOpening) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string chosen;
        std::string removed;  // what disappears after the choice
        int code;
        std::string message;
    };
    const std::string inFolder = dir.file("lists/uhf.txt");
    const Case cases[] = {
        {"the file deleted", dir.file("list.txt"), dir.file("list.txt"), 2,
         "The specified file was not found"},
        {"its folder deleted", inFolder, dir.file("lists"), 3, "Invalid file name - " + inFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(std::filesystem::path(c.chosen).parent_path());
        std::ofstream(c.chosen, std::ios::binary) << "36.83333\r\n37.2\r\n";
        ASSERT_TRUE(std::filesystem::exists(c.chosen));  // what the dialog saw
        std::filesystem::remove_all(c.removed);

        ResultsTable table = tableWithOneRow();
        ListRunState state = stateBefore();
        const int fds = test::openFdCount();
        const Outcome o = capture([&] { runCrystalList(c.chosen, {}, table, state, kStop); });
        EXPECT_EQ(o.kind, Kind::InOut);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(errorBoxText(o.message).back(), '.');
        EXPECT_EQ(table.RowCount, 2);
        EXPECT_EQ(crystalAt(table, 1), "36.83333");
        EXPECT_EQ(state.crystal, kCrystalBefore);
        EXPECT_EQ(state.fields, kBefore);
        EXPECT_FALSE(state.anyLineRun);
        EXPECT_EQ(test::openFdCount(), fds);
    }
}

}  // namespace
}  // namespace xtal
