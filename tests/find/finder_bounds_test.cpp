// The finder bounded by its input: a CSV field of megabytes read whole and right, every
// reader and every step of the engine called off by its cancel flag, and --best's few
// matches of each channel and role, which are the first rows of the whole answer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cancel_check.h"
#include "channel_list.h"
#include "crystal_finder.h"
#include "finder_rows.h"
#include "finder_search.h"
#include "number_text.h"
#include "text_lines.h"

namespace xtal {
namespace {

TFormatSettings fullStop() {
    TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    return fs;
}
const TFormatSettings kStop = fullStop();

// A file in the temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        char name[] = "/tmp/xtal_bounds_XXXXXX";
        const int fd = ::mkstemp(name);
        path_ = name;
        FILE* f = ::fdopen(fd, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A Name of megabytes, quoted, with doubled quotes, commas and line ends in it: read whole,
// whatever the size against the pieces libcsv is fed in, and the row after it too.
TEST(ChannelListBounds, LongQuotedFieldsAreReadWhole) {
    struct Case {
        const char* what;
        std::size_t size;
    };
    const Case cases[] = {
        {"short", 10},
        {"a piece less one", 64 * 1024 - 1},
        {"a piece", 64 * 1024},
        {"a piece and one", 64 * 1024 + 1},
        {"3 MB", 3 * 1024 * 1024 + 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string field, expected;
        for (std::size_t i = 0; field.size() < c.size; ++i) {
            const char* part = i % 97 == 5 ? "\"\"" : i % 89 == 3 ? "," : i % 83 == 1 ? "\n" : "ab";
            field += part;
            expected += part[0] == '"' ? "\"" : part[0] == '\n' ? " " : part;
        }
        const TempFile file("Location,Name,Frequency,Duplex,Offset\n0,\"" + field +
                            "\",438.612500,-,7.600000\n1,Two,145.500000,,0\n");
        TextLines lines(file.path());
        const std::vector<FinderChannel> channels = readChannelList(lines, kStop);
        ASSERT_EQ(channels.size(), 2u);
        EXPECT_EQ(channels[0].name.size(), expected.size());
        EXPECT_TRUE(channels[0].name == expected);
        EXPECT_EQ(channels[0].receive, 438.6125);
        EXPECT_EQ(channels[0].transmit, 431.0125);
        EXPECT_EQ(channels[0].lineNo, 2);
        EXPECT_EQ(channels[1].name, "Two");
    }
}

// Every step a window runs on its thread stops when its cancel flag is set, and runs to its
// end when it is not.
TEST(CancelFlag, EveryReaderAndStepStops) {
    std::string chirp = "Location,Name,Frequency,Duplex,Offset\n0,\"" + std::string(1 << 20, 'x');
    chirp += "\",145.5,,0\n";
    std::string plain, box;
    for (int i = 0; i < 20000; ++i) plain += "438." + std::to_string(i % 1000) + " -7.6 ch\n";
    for (int i = 0; i < 100000; ++i) box += "36.8" + std::to_string(i % 1000) + "\n";
    const TempFile chirpFile(chirp), plainFile(plain), boxFile(box);

    std::vector<FinderChannel> many;
    for (int i = 0; i < 20000; ++i) many.push_back(shiftedChannel(430 + i * 0.0005, -7.6));
    FinderSettings wide;
    wide.target = 442;
    wide.tolerancePpm = 100000;

    struct Case {
        const char* what;
        std::function<void(const std::atomic<bool>* flag)> run;
    };
    const Case cases[] = {
        {"a CHIRP list with a field of 1 MiB",
         [&](const std::atomic<bool>* flag) {
             TextLines lines(chirpFile.path());
             lines.setCancel(flag);
             readChannelList(lines, kStop);
         }},
        {"a plain list of 20,000 channels",
         [&](const std::atomic<bool>* flag) {
             TextLines lines(plainFile.path());
             lines.setCancel(flag);
             readChannelList(lines, kStop);
         }},
        {"the needs of 20,000 channels",
         [&](const std::atomic<bool>* flag) {
             FinderSettings s;
             s.channels = many;
             s.multipliers = {12};
             CrystalFinder finder(s, flag);
         }},
        {"a box of 100,000 crystals",
         [&](const std::atomic<bool>* flag) {
             CrystalFinder finder(wide);
             TextLines lines(boxFile.path());
             FinderOutcome out;
             searchCrystalBox(finder, lines, kStop, *flag, out);
             if (out.cancelled) {
                 EXPECT_EQ(finder.matchCount(), 0u);
                 throw Cancelled();
             }
         }},
        {"sorting 200,000 matches",
         [&](const std::atomic<bool>* flag) {
             CrystalFinder finder(wide);
             for (int i = 0; i < 200000; ++i) finder.add("36.8", 36.8 + i * 1e-7);
             ASSERT_GT(finder.matchCount(), 100000u);
             finder.takeSorted(flag);
         }},
        {"the widest texts of 20,000 needs",
         [&](const std::atomic<bool>* flag) {
             FinderSettings s;
             s.channels = many;
             s.multipliers = {12};
             const CrystalFinder finder(s);
             FinderRows(finder).widestTexts(kStop, flag);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::atomic<bool> set{true}, clear{false};
        EXPECT_THROW(c.run(&set), Cancelled);
        EXPECT_NO_THROW(c.run(&clear));
    }
}

// --best N: the first N rows of each channel and role of the whole answer, in its order
// (least absolute pull, then box order, then the needs' order), for boxes with repeated
// crystals, equal pulls and more crystals than are ever kept at once.
TEST(FinderBest, TheFirstRowsOfEachChannelAndRole) {
    std::string box;
    // Equal pulls in both directions, repeats, two multipliers meeting the same role.
    for (const char* c : {"36.83333", "36.8334", "36.8332", "36.83333", "18.41667", "35.94167",
                          "35.9417", "37.725", "36.8333", "18.4166", "36.83333"})
        box += std::string(c) + "\n";
    // 30,000 crystals spread over the tolerance, in an order that is not by value.
    for (int i = 0; i < 30000; ++i) {
        const int k = (i * 7919) % 30000;
        box += "36.83" + std::to_string(10000 + k / 3) + "\n";
    }
    // 10,000 crystals coming ever nearer the x12 transmitter crystal for 442: each one
    // pushes one out, so that far more crystals are met than are kept.
    for (int i = 10000; i > 0; --i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.7f\n", 36.8333333 + i * 4e-7);
        box += text;
    }
    const TempFile boxFile(box);

    std::vector<FinderChannel> radio = {shiftedChannel(442, 0, "A"),
                                        shiftedChannel(438.65, -7.6, "B"),
                                        shiftedChannel(442, 0, "C")};
    radio[2].transmits = false;
    struct Case {
        const char* what;
        std::size_t best;
    };
    const Case cases[] = {{"one", 1}, {"two", 2}, {"five", 5}, {"a thousand", 1000}};
    for (const bool channelList : {false, true}) {
        FinderSettings s;
        s.target = 442;
        s.multipliers = {12, 24};
        s.ifs = {10.7};
        s.tolerancePpm = 200;
        if (channelList) s.channels = radio;
        const auto search = [&](std::size_t best, std::size_t* keptAtEnd = nullptr) {
            FinderSettings settings = s;
            settings.best = best;
            CrystalFinder finder(settings);
            TextLines lines(boxFile.path());
            const std::atomic<bool> go{false};
            FinderOutcome out;
            searchCrystalBox(finder, lines, kStop, go, out);
            if (keptAtEnd) *keptAtEnd = finder.keptCrystals();
            std::vector<std::pair<std::string, std::string>> rows;  // group, row
            for (const CrystalMatch& m : out.matches) {
                const CrystalNeed& need = finder.needs()[m.need];
                std::string row;
                for (const std::string& cell : finder.matchTexts(m, kStop)) row += cell + "\t";
                rows.emplace_back(std::to_string(need.channel) + "/" + std::to_string(need.role),
                                  row);
            }
            return rows;
        };
        const auto all = search(0);
        ASSERT_GT(all.size(), 3000u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (channelList ? ", a channel list" : ""));
            std::map<std::string, std::size_t> seen;
            std::vector<std::pair<std::string, std::string>> expected;
            for (const auto& row : all) {
                if (++seen[row.first] <= c.best) expected.push_back(row);
            }
            std::size_t kept = 0;
            const auto best = search(c.best, &kept);
            EXPECT_EQ(best.size(), expected.size());
            EXPECT_TRUE(best == expected);
            // Crystals pushed out of every channel's few are not held on to.
            EXPECT_LE(kept, 2 * best.size() + 4097);
        }
    }
}

}  // namespace
}  // namespace xtal
