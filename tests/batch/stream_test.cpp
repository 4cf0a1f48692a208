// Crystal lists read as streams (pipes, FIFOs, standard input): the same lines as the same
// bytes in a file, a bounded line length, and the kinds of file a stream still refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace
}  // namespace xtal
