// Opening a crystal list: the error numbers and messages, files that are no
// lists (directory, FIFO, device), long paths, and the descriptor closed on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "batch_test_util.h"
#include "crystal_list.h"

namespace xtal {
namespace {

using test::TempDir;

struct Outcome {
    bool opened = false;
    int code = 0;
    std::string message;
};

Outcome tryOpen(const std::string& path) {
    Outcome o;
    try {
        CrystalListReader r(path);
        o.opened = true;
    } catch (const EInOutError& e) {
        o.code = e.ErrorCode;
        o.message = e.what();
    }
    return o;
}

TEST(OpenErrors, Table) {
    TempDir dir;
    const std::string list = dir.write("list.txt", "36.83333\n");
    ::mkfifo(dir.file("fifo.txt").c_str(), 0600);
    std::filesystem::create_directory(dir.file("folder.txt"));
    std::filesystem::create_symlink(dir.file("list.txt"), dir.file("link.txt"));
    std::filesystem::create_symlink(dir.file("nowhere.txt"), dir.file("dangling.txt"));

    // The folder names of a path longer than Windows' 259 characters.
    std::string deep = dir.path().string();
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/list.txt";
    std::ofstream(longPath, std::ios::binary) << "36.83333\n";
    ASSERT_GT(longPath.size(), 300u);
    const std::string tooLong = dir.path().string() + "/" + std::string(5000, 'n');

    struct Case {
        const char* name;
        std::string path;
        bool opens;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"a list", list, true, 0, ""},
        {"a link to a list", dir.file("link.txt"), true, 0, ""},
        {"a path longer than 259 characters", longPath, true, 0, ""},
        {"missing file", dir.file("missing.txt"), false, 2, "The specified file was not found"},
        {"dangling link", dir.file("dangling.txt"), false, 2, "The specified file was not found"},
        {"missing folder", dir.file("nofolder/list.txt"), false, 3,
         "Invalid file name - " + dir.file("nofolder/list.txt")},
        {"missing folders", dir.file("no/folder/list.txt"), false, 3,
         "Invalid file name - " + dir.file("no/folder/list.txt")},
        {"a file as a folder", dir.file("list.txt/list.txt"), false, 3,
         "Invalid file name - " + dir.file("list.txt/list.txt")},
        {"empty name", "", false, 3, "Invalid file name - "},
        {"a directory", dir.file("folder.txt"), false, 21, "I/O error 21"},
        {"a directory named with a slash", dir.file("folder.txt") + "/", false, 21, "I/O error 21"},
        {"a FIFO without writer", dir.file("fifo.txt"), false, 29, "I/O error 29"},
        {"/dev/zero", "/dev/zero", false, 29, "I/O error 29"},
        {"/dev/null", "/dev/null", false, 29, "I/O error 29"},
        {"a name beyond the system's limit", tooLong, false, ENAMETOOLONG,
         "I/O error " + std::to_string(ENAMETOOLONG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fds = test::openFdCount();
        const Outcome o = tryOpen(c.path);
        EXPECT_EQ(o.opened, c.opens);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(test::openFdCount(), fds);  // nothing left open, also after an error
    }
}

// Access refused: a file without read permission. Root reads it anyway, so as root the
// open runs in a child process that has become the unprivileged user "nobody".
TEST(OpenErrors, AccessDenied) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = dir.write("secret.txt", "36.83333\n");
    ::chmod(path.c_str(), 0000);
    const auto attempt = [&]() -> int {
        const Outcome o = tryOpen(path);
        if (o.opened) return 0;
        return o.message == "File access denied" ? o.code : 99;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(attempt(), 5);
        return;
    }
    const int rc = test::inChild([&]() -> int {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 98;
        return attempt();
    });
    EXPECT_EQ(rc, 5);
}

// Too many open files: a child whose descriptor limit leaves no room for the list.
TEST(OpenErrors, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime needs descriptors of its own (UBSan checks memory through a
    // pipe) at the very moment none is left; the plain build runs this test.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    TempDir dir;
    const std::string path = dir.write("list.txt", "36.83333\n");
    const int rc = test::inChild([&]() -> int {
        const int probe = ::open("/dev/null", O_RDONLY);  // the lowest free descriptor
        if (probe < 0) return 97;
        ::close(probe);
        rlimit lim{};
        ::getrlimit(RLIMIT_NOFILE, &lim);
        lim.rlim_cur = static_cast<rlim_t>(probe);
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 98;
        const Outcome o = tryOpen(path);
        if (o.opened) return 0;
        return o.message == "Too many open files" ? o.code : 99;
    });
    EXPECT_EQ(rc, 4);
}

TEST(OpenErrors, FileErrorMapping) {
    TempDir dir;
    struct Case {
        int err;
        int code;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {ENOENT, 2, dir.file("x.txt"), "The specified file was not found"},
        {ENOENT, 3, dir.file("y/x.txt"), "Invalid file name - " + dir.file("y/x.txt")},
        {ENOENT, 2, "x.txt", "The specified file was not found"},  // the working folder
        {ENOENT, 2, "/x.txt", "The specified file was not found"},
        {ENOTDIR, 3, dir.file("x.txt"), "Invalid file name - " + dir.file("x.txt")},
        {EMFILE, 4, "x", "Too many open files"},
        {ENFILE, 4, "x", "Too many open files"},
        {EACCES, 5, "x", "File access denied"},
        {EPERM, 5, "x", "File access denied"},
        {EIO, EIO, "x", "I/O error 5"},  // the system's 5 is not Windows' 5
        {EISDIR, 21, "x", "I/O error 21"},
        {ELOOP, ELOOP, "x", "I/O error " + std::to_string(ELOOP)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const EInOutError e = fileError(c.err, c.path);
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

}  // namespace
}  // namespace xtal
