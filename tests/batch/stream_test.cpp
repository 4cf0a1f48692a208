// Crystal lists read as streams (pipes, FIFOs, standard input): the same lines as the same
// bytes in a file, a bounded line length, and the kinds of file a stream still refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch_test_util.h"
#include "crystal_list.h"

namespace xtal {
namespace {

using test::TempDir;

std::vector<std::string> allLines(CrystalListReader& r) {
    std::vector<std::string> lines;
    std::string line;
    while (r.nextLine(line)) lines.push_back(line);
    return lines;
}

// Writes the bytes into a pipe from a thread and reads the other end as a stream.
std::vector<std::string> linesThroughPipe(const std::string& bytes) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;  // the reader stopped early (end of the list)
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::vector<std::string> lines;
    {
        CrystalListReader r = CrystalListReader::fromDescriptor(fds[0], "-");
        lines = allLines(r);
    }
    ::close(fds[0]);  // fromDescriptor leaves it open
    writer.join();
    return lines;
}

TEST(StreamList, SameLinesAsTheSameBytesInMemory) {
    const std::string longLine(200000, '7');  // crosses several read blocks
    const std::string inputs[] = {
        "36.83333\r\n  37.2  \r\n12.5",
        "36.83333\n\n37.2\n",  // the first empty line ends the list
        "36.8\x1a"
        "37.2\n",          // Ctrl-Z ends it too
        "a\rb\r\n\xe9\n",  // a lone CR dropped; Windows-1252 to UTF-8
        "",
        longLine + "\r\n1\n",
    };
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in.substr(0, 40));
        CrystalListReader mem = CrystalListReader::fromBytes(in);
        EXPECT_EQ(linesThroughPipe(in), allLines(mem));
    }
}

TEST(StreamList, FifoOpenedByNameWaitsForItsWriter) {
    TempDir dir;
    const std::string fifo = dir.file("list.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "36.83333\n37.2\n", 14), 14);
        ::close(fd);
    });
    CrystalListReader r = CrystalListReader::openStream(fifo);
    EXPECT_EQ(allLines(r), (std::vector<std::string>{"36.83333", "37.2"}));
    writer.join();
    // The window's way of opening still refuses the FIFO without blocking on it.
    try {
        CrystalListReader refused(fifo);
        FAIL() << "a FIFO opened as a file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, kNotRegularFileError);
    }
}

TEST(StreamList, LineLengthIsBounded) {
    // A stream may never bring a line end (/dev/zero): the line ends the read with EFBIG
    // once it passes the bound, instead of growing without end.
    const int fd = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    CrystalListReader r = CrystalListReader::fromDescriptor(fd, "/dev/zero");
    std::string line;
    try {
        r.nextLine(line);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EFBIG);
        EXPECT_STREQ(e.what(), "I/O error 27");
    }
    EXPECT_LE(line.capacity(), 2 * CrystalListReader::kMaxStreamLineText);
    ::close(fd);
}

TEST(StreamList, OpenStreamRefusesWhatIsNoStream) {
    TempDir dir;
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {
        {dir.path(), EISDIR},
        {dir.file("missing.txt"), 2},
        {dir.file("no/folder.txt"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            CrystalListReader r = CrystalListReader::openStream(c.path);
            FAIL() << "opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
        }
    }
    // A regular file is a stream as well, read to its end.
    const std::string list = dir.write("l.txt", "1\n2\n");
    CrystalListReader r = CrystalListReader::openStream(list);
    EXPECT_EQ(allLines(r), (std::vector<std::string>{"1", "2"}));
}

// How much follows the list's end, known without reading: from the size of a regular file
// also when it comes as a descriptor (standard input redirected from a file, read from where
// its offset stood), exactly for a list in memory; never for a pipe.
TEST(StreamList, BytesAfterTheEndOnlyWhereTheSizeTellsThem) {
    const std::string list = "36.83333\r\n\r\n37.2\r\n";  // 6 bytes after the empty line
    TempDir dir;
    const std::string path = dir.write("l.txt", "skip\n" + list);
    std::string line;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);  // a parent read the first line already
    CrystalListReader fromFd = CrystalListReader::fromDescriptor(fd, "-");
    EXPECT_EQ(allLines(fromFd), std::vector<std::string>{"36.83333"});
    EXPECT_TRUE(fromFd.endedAtEmptyLine());
    EXPECT_EQ(fromFd.bytesAfterEnd(), std::optional<uint64_t>(6));
    ::close(fd);

    CrystalListReader mem = CrystalListReader::fromBytes(list);
    allLines(mem);
    EXPECT_EQ(mem.bytesAfterEnd(), std::optional<uint64_t>(6));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], list.data(), list.size()), static_cast<ssize_t>(list.size()));
    ::close(fds[1]);
    CrystalListReader pipe = CrystalListReader::fromDescriptor(fds[0], "-");
    EXPECT_EQ(allLines(pipe), std::vector<std::string>{"36.83333"});
    EXPECT_TRUE(pipe.endedAtEmptyLine());
    EXPECT_EQ(pipe.bytesAfterEnd(), std::nullopt);
    ::close(fds[0]);
}

// A producer that never stops after the empty line: the run ends at the empty line with its
// row, and the producer learns that nobody reads on (EPIPE) instead of the run reading it.
TEST(StreamList, RunEndsAtTheEmptyLineOfAnEndlessStream) {
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::atomic<uint64_t> written{0};
    std::thread writer([&] {
        const std::string head = "36.83333\n\n";
        if (::write(fds[1], head.data(), head.size()) != static_cast<ssize_t>(head.size())) return;
        const std::string more(4096, '\n');  // empty lines and more crystals, for ever
        std::string crystals;
        for (int i = 0; i < 1000; ++i) crystals += "36.8\n";
        for (bool odd = false;; odd = !odd) {
            const std::string& block = odd ? more : crystals;
            const ssize_t n = ::write(fds[1], block.data(), block.size());
            if (n <= 0) break;
            written += static_cast<uint64_t>(n);
        }
        ::close(fds[1]);
    });
    ResultsTable table;
    OpenUpStringGrid(table);
    table.RowCount = 1;
    ListRunState state;
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    {
        CrystalListReader r = CrystalListReader::fromDescriptor(fds[0], "-");
        runCrystalList(r, {}, table, state, fs);
    }
    ::close(fds[0]);  // the writer's next write fails
    writer.join();
    EXPECT_EQ(state.rowsAppended, 1);
    EXPECT_EQ(state.emptyLineNo, 2);
    EXPECT_EQ(state.bytesAfterEnd, std::nullopt);
    EXPECT_EQ(table.RowCount, 2);
}

// Before each read that may wait for the producer, the front end hears of it: by then every
// line the producer gave has had its row, so a front end that writes its rows out then never
// keeps them waiting behind a producer that waits. Here the producer waits until it hears
// that the rows of its first two lines are out, then ends the list.
TEST(StreamList, RowsOfTheLinesGivenAreOutBeforeAReadWaits) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::promise<int64_t> rowsOut;
    std::thread writer([&] {
        const std::string first = "36.83333\n37.2\n";
        if (::write(fds[1], first.data(), first.size()) == static_cast<ssize_t>(first.size())) {
            auto rows = rowsOut.get_future();
            if (rows.wait_for(std::chrono::seconds(20)) == std::future_status::ready &&
                rows.get() == 2) {
                const char end[] = "\n38\n";
                [[maybe_unused]] const ssize_t n = ::write(fds[1], end, sizeof end - 1);
            }
        }
        ::close(fds[1]);
    });
    ResultsTable table;
    OpenUpStringGrid(table);
    table.RowCount = 1;
    ListRunState state;
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    int64_t printed = 0, calls = 0;
    bool told = false;
    {
        CrystalListReader r = CrystalListReader::fromDescriptor(fds[0], "-");
        r.setBeforeStreamRead([&] {
            ++calls;
            if (printed == 2 && !told) {
                told = true;
                rowsOut.set_value(printed);
            }
        });
        runCrystalList(r, {}, table, state, fs, [&](ResultsTable&, int32_t) { ++printed; });
    }
    ::close(fds[0]);
    writer.join();
    EXPECT_TRUE(told);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(state.rowsAppended, 2);
    EXPECT_EQ(state.emptyLineNo, 3);  // the producer's "\n" after it heard
}

}  // namespace
}  // namespace xtal
