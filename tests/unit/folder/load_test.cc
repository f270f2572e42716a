// Folder loading and the message accessors: the working copy holds the folder's bytes
// unchanged and the records tile it exactly; Status and Date headers; the replace and merge
// modes; header values; text inside long lines; write errors on the working copy. The host
// zone is UTC throughout, so rewritten separator dates read as written.
#include "folder/load.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/core.h"
#include "folder/folder_cmd.h"
#include "folder/folder_state.h"
#include "folder/msg_access.h"
#include "platform/environ.h"
#include "platform/files.h"
#include "support/fixtures.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

using test::slurp;

// The old contents are replaced, so a test that lets the folder grow must write the earlier
// messages again in front of the new ones. The stream closes on return, before the loader opens
// the file.
void spill(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Pieces of at most 511 bytes, as the loader counts lines.
int pieces(std::string_view text) {
    int n = 0;
    while (!text.empty()) {
        // The search sees just the first 511 bytes, so a newline at index 511 falls into the next
        // piece: 511 letters and a newline count as 2.
        std::size_t nl = text.substr(0, 511).find('\n');
        std::size_t len = nl == std::string_view::npos ? std::min<std::size_t>(511, text.size()) : nl + 1;
        text.remove_prefix(len);
        ++n;
    }
    return n;
}

class Load : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pelm-load-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        reset();
    }
    void TearDown() override {
        clean();
    }

    // A fresh state and directory, for each row of a table.
    void reset() {
        // clean() wipes core_state, so the two path names have to be set after it.
        clean();
        fs::create_directories(dir_);
        core_state.tempfile_name = (dir_ / "m_1.tmp").string();
        core_state.mailfile = folder();
        spill(core_state.tempfile_name, "");
    }
    void clean() {
        folder_state = {};
        core_state = {};
        // The error_code form reports a failed removal without throwing, so neither TearDown nor a
        // reset between rows can be cut short by it.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string folder() const { return (dir_ / "folder").string(); }

    // A first load of text; what it printed goes to *printed.
    load_t load(const std::string& text, std::string* printed = nullptr) {
        spill(folder(), text);
        clear_msg_table();
        return load_path(folder(), LOAD_APPEND, printed);
    }

    load_t load_path(const std::string& path, int mode, std::string* printed,
                     msg_list_t* list = nullptr, int index = 0) {
        testing::internal::CaptureStdout();
        load_t r = load_folder(path, mode, list, index);
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return r;
    }

    std::string working_copy() const { return slurp(core_state.tempfile_name); }

    // Every record starts where the one before ended, the last ends with the working copy,
    // and the line counts add up to the copy's lines.
    void expect_tiling(std::int64_t start = 0) const {
        const std::string copy = working_copy();
        std::int64_t at = start;
        int lines = 0;
        for (int i = 0; i < folder_state.msg_cnt(); ++i) {
            const message_t& m = folder_state.msg[i];
            EXPECT_EQ(m.m_offset, at) << "message " << i + 1;
            EXPECT_EQ(copy.compare(m.m_offset, 5, "From "), 0) << "message " << i + 1;
            at += m.m_size;
            lines += m.m_lines;
        }
        EXPECT_EQ(at, static_cast<std::int64_t>(copy.size()));
        EXPECT_EQ(lines, pieces(std::string_view(copy).substr(start)));
    }

    fs::path dir_;

private:
    test::scoped_tz_t zone_{"UTC0"};  // set before SetUp, put back after TearDown
};

// 34 bytes with the newline; several offsets and piece boundaries below depend on this text.
const char* const sep = "From bob Wed May  2 12:30:00 1990\n";

// headers should end with a newline. If they do not, the "\n" added here ends the last header line
// and the message has no empty line at all, which HeaderValues uses for a message without a body.
std::string message(const std::string& headers, const std::string& body) {
    return std::string(sep) + headers + "\n" + body;
}

// ---- Round trip: the working copy is the folder, and the records tile it ---------------

struct round_trip_t {
    const char* name;
    std::string text;
    int messages;
};

TEST_F(Load, WorkingCopyHoldsTheFolderAndRecordsTileIt) {
    const std::string long_line = std::string(100 * 1024, 'x') + "\n";
    const round_trip_t rows[] = {
        {"one message", message("Subject: a\n", "body\n"), 1},
        {"body lines beginning with From", message("", "From here on\nFrom bob is a word\n"), 1},
        {"From lines with numbers but no date", message("", "From bob has 3 cats and 12 dogs\n"), 1},
        {"a date after a NUL byte", message("", std::string("From bob \0Wed May  2 12:30:00 1990\n", 35)), 1},
        {"two messages", message("", "x\n") + message("Status: RO\n", "y\n"), 2},
        {"CR LF lines", "From bob Wed May  2 12:30:00 1990\r\nSubject: a\r\n\r\nbody\r\n", 1},
        {"NUL and CR inside lines", message("X-Bin: a\0b\rc\n", std::string("z\0\0z\r\n", 6)), 1},
        {"a 100 KB line", message("", long_line) + message("", long_line), 2},
        {"no line end at the end", message("", "last"), 1},
        {"header block ended by the end", std::string(sep) + "Subject: x", 1},
        {"separator right after a separator", std::string(sep) + sep + "\nbody\n", 1},
        {"blank line of blanks ends the header", message("", "  \t\nbody\n"), 1},
        {"a 511-byte line and its line end", message(std::string("X: ") + std::string(508, 'h') + "\n", "b\n"), 1},
        {"empty file", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        std::string printed;
        EXPECT_EQ(load(row.text, &printed), load_t::loaded);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(folder_state.msg_cnt(), row.messages);
        EXPECT_EQ(working_copy(), row.text);
        expect_tiling();
    }
}

// Random folders of every kind of line: the copy is the folder byte for byte.
TEST_F(Load, GeneratedFoldersRoundTrip) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<std::string> body_lines = {
        "plain text\n", "From the desk of bob\n", ">From bob Wed May  2 12:30:00 1990\n",
        "\n", "\r\n", "   \n", std::string("nul\0byte\n", 9), "cr\rinside\n",
        "Status: RO\n", "Date: junk\n",
    };
    for (int round = 0; round < 20; ++round) {
        reset();
        std::string text;
        int messages = 1 + pick(40);
        for (int m = 0; m < messages; ++m) {
            text += pick(2) ? "From alice Thu Jan  4 01:02:03 1990\n" : "From bob Wed May  2 12:30:00 1990\r\n";
            if (pick(2)) text += "Status: RO\n";
            if (pick(2)) text += "Date: Wed, 2 May 90 12:31:00 PDT\n";
            text += std::string(pick(2) ? "Subject: s\n" : "") + (pick(2) ? "\n" : "\r\n");
            for (int l = pick(12); l > 0; --l) {
                if (pick(6) == 0) {
                    // A long line: a separator's text lands at a piece boundary inside it.
                    std::string line(511 * (1 + pick(3)) - pick(2), 'y');
                    line += "From bob Wed May  2 12:30:00 1990 and on\n";
                    text += line;
                } else {
                    text += body_lines[pick(static_cast<int>(body_lines.size()))];
                }
            }
        }
        EXPECT_EQ(load(text), load_t::loaded);
        EXPECT_EQ(folder_state.msg_cnt(), messages) << "round " << round;
        EXPECT_EQ(working_copy(), text) << "round " << round;
        expect_tiling();
    }
}

// ---- What comes before the first separator -----------------------------------------------

TEST_F(Load, EmptyLinesBeforeTheFirstSeparatorAreDropped) {
    const std::string text = message("", "b\n");
    EXPECT_EQ(load("\n\n" + text), load_t::loaded);
    EXPECT_EQ(working_copy(), text);
    expect_tiling();
}

TEST_F(Load, NotAFolder) {
    const struct {
        const char* text;
    } rows[] = {{"\n\n\n"},           {"  \r\n\t\n"},         {"Subject: x\n"},
                {"From bob no date here\n"}, {"From \nFrom a\nFrom b\n"}, {"From A\n\nSubject: x\n"},
                {"From A\nnot a header: x\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        reset();
        std::string printed;
        EXPECT_EQ(load(row.text, &printed), load_t::failed);
        EXPECT_EQ(printed, "\"" + folder() + "\" does not seem to be a folder\n");
        EXPECT_EQ(folder_state.msg_cnt(), 0);
    }
}

// ---- The loose reading of files the separator rule refuses ---------------------------------

TEST_F(Load, LooseReadingFindsTheMessagesAndKeepsWhatCameBefore) {
    const std::string bom = "\xef\xbb\xbf";
    const struct {
        const char* name;
        std::string before;    // passed over
        std::string messages;  // the working copy
        int count;
    } rows[] = {
        {"byte-order mark", bom, "From A\nSubject: a\n\nx\n", 1},
        {"blank lines", " \n\t\r\n\r\n", std::string(sep) + "Subject: a\n\nx\n", 1},
        {"a body line after an empty line and before a header starts a message", "",
         "From A\nSubject: a\n\nx\n\nFrom the archive\nX-Quoted: y\n\nz\n", 2},
        {"not after an empty line, or before a non-header, it stays", "",
         "From A\nSubject: a\n\nx\nFrom B\nSubject: b\n\nFrom C\n\nSubject: c\n", 1},
        {"strict separators count anywhere", "",
         "From A\nSubject: a\n\nx\n" + std::string(sep) + "\nb\n", 2},
        {"a separator longer than a line is none", "",
         "From A\nSubject: a\n\n\nFrom " + std::string(600, 'x') + "\nSubject: b\n", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        std::string printed;
        ASSERT_EQ(load(row.before + row.messages, &printed), load_t::loaded) << printed;
        EXPECT_EQ(folder_state.msg_cnt(), row.count);
        EXPECT_TRUE(folder_state.loose);
        EXPECT_EQ(folder_state.loose_loaded, row.count);
        EXPECT_EQ(folder_state.preamble, row.before);
        EXPECT_EQ(working_copy(), row.messages);
        expect_tiling();
    }
}

TEST_F(Load, StrictFolderStaysStrict) {
    const std::string text = message("", "a\n\nFrom the archive\nX-Quoted: y\n");
    ASSERT_EQ(load(text), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 1);
    EXPECT_FALSE(folder_state.loose);
    EXPECT_EQ(folder_state.loose_loaded, -1);
}

TEST_F(Load, LooseSeparatorDates) {
    ASSERT_EQ(load("From alice at example.com  Wed Dec  1 08:26:40 2010\nSubject: a\n\n"
                   "\nFrom B\nDate: Thu, 2 Dec 2010 10:00:00 +0000\n\n"), load_t::loaded);
    ASSERT_EQ(folder_state.msg_cnt(), 2);
    EXPECT_EQ(folder_state.msg[0].m_date_recv, "1291191960WedUTC");
    EXPECT_EQ(folder_state.msg[0].m_date_sent, "1291191960WedUTC");
    EXPECT_EQ(folder_state.msg[1].m_date_recv, "1291284000Thu+0000");
}

// New mail of a loosely read folder: a loose separator must follow an empty line there
// too, as a reading of the whole file would require.
TEST_F(Load, LooseNewMailIsReadLoosely) {
    const std::string first = "From A\nSubject: a\n\nx\n\n";
    ASSERT_EQ(load(first), load_t::loaded);
    spill(folder(), first + "From B\nSubject: b\n\ny\n");
    ASSERT_EQ(load_path(folder(), LOAD_APPEND, nullptr), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 2);
    EXPECT_EQ(folder_state.loose_loaded, 1);
    expect_tiling();
}

TEST_F(Load, ReplaceInALooseFolderQuotesWhatWouldSplitIt) {
    ASSERT_EQ(load("From A\nSubject: a\n\nx\n"), load_t::loaded);
    const std::string edited = (dir_ / "edited").string();
    spill(edited, "From A\nSubject: new\n\nx\n\nFrom B\nSubject: b\n");
    ASSERT_EQ(load_path(edited, LOAD_REPLACE, nullptr, nullptr, 0), load_t::loaded);
    const message_t& m = folder_state.msg[0];
    EXPECT_EQ(working_copy().substr(m.m_offset, m.m_size),
              "From A\nSubject: new\n\nx\n\n>From B\nSubject: b\n");
}

// ---- Records: lines, flags and dates -------------------------------------------------------

TEST_F(Load, StatusLettersSetTheFlags) {
    const struct {
        const char* headers;
        std::uint32_t flags;
    } rows[] = {
        {"", UNREAD},
        {"Status: RO\n", OLD},
        {"Status: O\n", OLD | UNREAD},
        {"Status: R O\r\n", OLD},
        {"Status: RO\nStatus: N\n", OLD},  // only the first Status counts
        {"Status: N\n", UNREAD},
        {"Status: ROSrpf\n", OLD | SAVED | REPLIED | PRINTED | FORWARD},
        {"Status: RP\n", OLD | UNREAD},
        {"X-Status: R\n", UNREAD},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.headers);
        reset();
        ASSERT_EQ(load(message(row.headers, "body\n")), load_t::loaded);
        EXPECT_EQ(folder_state.msg[0].m_flags, row.flags);
    }
}

TEST_F(Load, UnknownStatusLetterWarnsOnlyWithWarning) {
    std::string printed;
    ASSERT_EQ(load(message("Status: Rx\n", ""), &printed), load_t::loaded);
    EXPECT_EQ(printed, "");
    core_state.glob_flags |= WARNING;
    ASSERT_EQ(load(message("Status: Rx\n", ""), &printed), load_t::loaded);
    EXPECT_EQ(printed, "unknown msg status flag: x\n");
}

TEST_F(Load, LinesCountTheSeparatorAndTheEmptyLine) {
    ASSERT_EQ(load(message("Subject: a\nTo: b\n", "one\ntwo\n")), load_t::loaded);
    EXPECT_EQ(folder_state.msg[0].m_lines, 6);
}

// A line counts once for each line buffer (511 bytes) it fills, in the body as in the headers, and
// however the body falls across the reader's buffer.
TEST_F(Load, BodyLinesCountAsTheLineBufferReadsThem) {
    std::string many;
    for (int i = 0; i < 60000; ++i) many += i % 7 ? "line text\n" : "From here\n";
    const struct {
        std::string body;
        int lines;
    } rows[] = {
        {std::string(1100, 'y') + "\n", 3},
        {std::string(1021, 'y') + "\n", 2},
        {std::string(1024, 'y') + "\nF\n", 4},
        {"Fa\nFb\nc\n", 3},
        {many + std::string(300000, 'z') + "\nend\n", 60000 + 588 + 1},
    };
    for (const auto& row : rows) {
        reset();
        const std::string text = message("", row.body) + message("", "b\n");
        ASSERT_EQ(load(text), load_t::loaded);
        ASSERT_EQ(folder_state.msg_cnt(), 2);
        EXPECT_EQ(folder_state.msg[0].m_lines, 2 + row.lines) << row.body.size();
        EXPECT_EQ(folder_state.msg[1].m_lines, 3);
        EXPECT_EQ(working_copy(), text);
    }
}

TEST_F(Load, DatesFallBackOnEachOther) {
    ASSERT_EQ(load(message("", "") + message("Date: Thu, 3 May 1990 10:00:00 GMT\n", "") +
                   message("Date: nonsense\n", "")), load_t::loaded);
    const auto& msg = folder_state.msg;
    EXPECT_EQ(msg[0].m_date_recv, "641651400WedUTC");
    EXPECT_EQ(msg[0].m_date_sent, msg[0].m_date_recv);
    EXPECT_EQ(msg[1].m_date_sent, "641728800ThuGMT");
    EXPECT_EQ(msg[1].m_date_recv, msg[0].m_date_recv);
    EXPECT_EQ(msg[2].m_date_sent, msg[2].m_date_recv);
}

// ---- Text inside long lines ---------------------------------------------------------------

// A separator's words at byte 511 of a body line are text, not a new message, and the
// working copy keeps the line whole.
TEST_F(Load, SeparatorTextInsideALongLineDoesNotSplit) {
    const std::string line = std::string(511, 'a') + sep;
    const std::string text = message("", line + "after\n");
    ASSERT_EQ(load(text), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 1);
    EXPECT_EQ(working_copy(), text);
}

TEST_F(Load, HeaderTextInsideALongHeaderIsNotAHeader) {
    const std::string text =
        message(std::string("X-Long: ") + std::string(503, 'a') + "Status: RO\n" + "X-Other: " +
                    std::string(502, 'b') + "\n",
                "body\n");
    ASSERT_EQ(load(text), load_t::loaded);
    EXPECT_EQ(folder_state.msg[0].m_flags, UNREAD);
    EXPECT_EQ(header_field(0, "status"), std::nullopt);
}

// ---- The forwarding chain -----------------------------------------------------------------

TEST_F(Load, ForwardingChainRewritesTheSeparator) {
    const std::string text =
        "From uucp Wed May  2 12:30:00 1990\n"
        ">From alice Wed May  2 12:00:00 1990 remote from hosta\n"
        ">From hosta!alice Wed May  2 12:10:00 1990 remote from hostb\n"
        "Subject: x\n\nbody\n";
    ASSERT_EQ(load(text), load_t::loaded);
    EXPECT_EQ(working_copy(),
              "From hosta!hostb!hosta!alice Wed May  2 12:30:00 1990\nSubject: x\n\nbody\n");
    EXPECT_EQ(folder_state.msg[0].m_lines, 4);
    expect_tiling();
}

TEST_F(Load, ForwardLinesWithoutRemoteAreDroppedOnly) {
    ASSERT_EQ(load(std::string(sep) + ">From alice Wed May  2 12:00:00 1990\n\nbody\n"), load_t::loaded);
    EXPECT_EQ(working_copy(), std::string(sep) + "\nbody\n");
}

TEST_F(Load, ReadOnlyKeepsForwardLinesAndReadsInPlace) {
    const std::string text = std::string(sep) + ">From alice x remote from h\n\nb\n" + message("", "c\n");
    core_state.glob_flags |= READ_ONLY;
    ASSERT_EQ(load(text), load_t::loaded);
    EXPECT_EQ(working_copy(), "");
    ASSERT_EQ(folder_state.msg_cnt(), 2);
    EXPECT_EQ(folder_state.msg[0].m_offset, 0);
    EXPECT_EQ(folder_state.msg[1].m_offset, static_cast<std::int64_t>(text.size() - std::string(sep).size() - 3));
    EXPECT_EQ(folder_state.msg[1].m_offset + folder_state.msg[1].m_size, static_cast<std::int64_t>(text.size()));
}

// ---- Replace and merge ----------------------------------------------------------------------

TEST_F(Load, ReplaceKeepsOneMessageWithQuotedSeparators) {
    ASSERT_EQ(load(message("", "a\n") + message("", "b\n")), load_t::loaded);
    const std::string edited = (dir_ / "edited").string();
    spill(edited, message("Subject: new\n", "x\n") + message("", "y\n"));
    core_state.glob_flags &= ~DO_UPDATE;
    std::string printed;
    ASSERT_EQ(load_path(edited, LOAD_REPLACE, &printed, nullptr, 0), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 2);
    EXPECT_TRUE(core_state.glob_flags & DO_UPDATE);
    ASSERT_TRUE(msg_get(0, 512));
    const message_t& m = folder_state.msg[0];
    std::string copy = working_copy();
    EXPECT_EQ(copy.substr(m.m_offset, m.m_size), message("Subject: new\n", "x\n") + ">" + message("", "y\n"));
    EXPECT_EQ(m.m_lines, 7);
    EXPECT_EQ(header_field(0, "subject"), "new");
}

TEST_F(Load, ReplaceWithoutSeparatorRestoresTheRecord) {
    ASSERT_EQ(load(message("Status: RO\n", "a\n")), load_t::loaded);
    message_t before = folder_state.msg[0];
    const std::string edited = (dir_ / "edited").string();
    spill(edited, "no separator\n");
    std::string printed;
    EXPECT_EQ(load_path(edited, LOAD_REPLACE, &printed, nullptr, 0), load_t::failed);
    EXPECT_EQ(printed, "File not left in correct message format.\n");
    EXPECT_EQ(folder_state.msg[0].m_offset, before.m_offset);
    EXPECT_EQ(folder_state.msg[0].m_size, before.m_size);
    EXPECT_EQ(folder_state.msg[0].m_flags, before.m_flags);
}

TEST_F(Load, MergeAddsAfterTheLastRecordAndListsThem) {
    ASSERT_EQ(load(message("", "a\n")), load_t::loaded);
    const std::string other = (dir_ / "other").string();
    spill(other, message("", "b\n") + message("", "c\n"));
    msg_list_t list;
    ASSERT_EQ(load_path(other, LOAD_MERGE, nullptr, &list), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 3);
    EXPECT_EQ(list.to_string().substr(list.size() - 3), "110");
    EXPECT_TRUE(core_state.glob_flags & DO_UPDATE);
    expect_tiling();
}

// A merge after a message without a final newline: that message gets its line end, so
// the next write-back cannot join the two.
TEST_F(Load, MergeAfterAMissingFinalNewlineEndsTheLine) {
    ASSERT_EQ(load(message("", "a")), load_t::loaded);
    const std::string other = (dir_ / "other").string();
    spill(other, message("", "b\n"));
    ASSERT_EQ(load_path(other, LOAD_MERGE, nullptr), load_t::loaded);
    EXPECT_EQ(working_copy(), message("", "a\n") + message("", "b\n"));
    expect_tiling();
}

TEST_F(Load, MergeOfANonFolderSaysSo) {
    ASSERT_EQ(load(message("", "a\n")), load_t::loaded);
    const std::string other = (dir_ / "other").string();
    spill(other, "just text\n");
    std::string printed;
    EXPECT_EQ(load_path(other, LOAD_MERGE, &printed), load_t::failed);
    EXPECT_EQ(printed, "\"" + other + "\" does not seem to be a folder\n");
    EXPECT_EQ(folder_state.msg_cnt(), 1);
}

TEST_F(Load, NewMailContinuesFromTheSentinel) {
    const std::string first = message("", "a\n");
    ASSERT_EQ(load(first), load_t::loaded);
    EXPECT_EQ(folder_state.msg[1].m_offset, static_cast<std::int64_t>(first.size()));
    spill(folder(), first + message("", "b\n"));
    ASSERT_EQ(load_path(folder(), LOAD_APPEND, nullptr), load_t::loaded);
    EXPECT_EQ(folder_state.msg_cnt(), 2);
    EXPECT_EQ(working_copy(), first + message("", "b\n"));
    expect_tiling();
}

TEST_F(Load, NewMailAtTheLimitKeepsWhatWasLoaded) {
    std::string text;
    for (int i = 0; i < 499; ++i) text += message("", "x\n");
    ASSERT_EQ(load(text), load_t::loaded);
    ASSERT_EQ(folder_state.msg_cnt(), 499);
    spill(folder(), text + message("", "new\n"));
    std::string printed;
    EXPECT_EQ(load_path(folder(), LOAD_APPEND, &printed), load_t::loaded);
    EXPECT_EQ(printed,
              "WARNING: exceeded 499 messages.\nNot all messages have been loaded.\n"
              "Set msg_limit to a larger number, or to 0 for no limit.\n"
              "Using read-only mode.\n");
    EXPECT_EQ(folder_state.msg_cnt(), 499);
    EXPECT_TRUE(core_state.glob_flags & READ_ONLY);
    // The message that did not fit is where new mail would be read from.
    EXPECT_EQ(folder_state.msg[499].m_offset, static_cast<std::int64_t>(text.size()));
    expect_tiling();
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(Load, UnopenableFolder) {
    std::string printed;
    EXPECT_EQ(load_path((dir_ / "missing").string(), LOAD_APPEND, &printed), load_t::not_opened);
    EXPECT_EQ(printed, "Unable to open " + (dir_ / "missing").string() + ": No such file or directory\n");
}

// A working copy that cannot be opened for appending: the load is refused and the messages
// already loaded can still be read.
TEST_F(Load, UnopenableWorkingCopyChangesNothing) {
    ASSERT_EQ(load(message("Subject: a\n", "a\n")), load_t::loaded);
    const std::string other = (dir_ / "other").string();
    spill(other, message("", "b\n"));
    core_state.tempfile_name = dir_.string();  // a directory: never opens for appending
    std::string printed;
    EXPECT_EQ(load_path(other, LOAD_MERGE, &printed), load_t::not_opened);
    EXPECT_EQ(printed, "Unable to open " + dir_.string() + " for appending: Is a directory\n");
    EXPECT_EQ(folder_state.msg_cnt(), 1);
    EXPECT_EQ(msg_get(0, 512).value_or(""), sep);
    EXPECT_EQ(header_field(0, "subject").value_or(""), "a");
}

// A working copy that cannot take the text: nothing half-written stays in the table, and
// the folder is not to be written back from it.
TEST_F(Load, WriteErrorOnTheWorkingCopy) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    core_state.tempfile_name = "/dev/full";
    std::string printed;
    EXPECT_EQ(load(message("", "a\n") + message("", "b\n"), &printed), load_t::failed);
    EXPECT_EQ(printed, "/dev/full: No space left on device\nUsing read-only mode.\n");
    EXPECT_EQ(folder_state.msg_cnt(), 0);
    EXPECT_EQ(folder_state.msg[0].m_offset, 0);
    EXPECT_TRUE(core_state.glob_flags & READ_ONLY);
}

// ---- header_field ---------------------------------------------------------------------------

TEST_F(Load, HeaderValues) {
    const std::string long_value(600, 'v');
    ASSERT_EQ(load(message("To: x\nCc: a\nCC: b\nSubject: one\n  two\n\tthree  \nX-Empty:\n"
                           "Reply-To:   spaced   \r\nX-Long: " + long_value + "\n",
                           "Cc: in the body\n") +
                   message("Subject: no body", "")), load_t::loaded);
    const std::string other = (dir_ / "other").string();
    spill(other, message("Subject: merged\n", ""));
    ASSERT_EQ(load_path(other, LOAD_MERGE, nullptr), load_t::loaded);
    const struct {
        const char* name;
        std::optional<std::string> value;
    } rows[] = {
        {"cc", "a, b"},
        {"CC", "a, b"},
        {"subject", "one two three"},
        {"reply-to", "spaced"},
        {"x-empty", std::nullopt},
        {"bcc", std::nullopt},
        {"From", std::nullopt},
        {"x-long", std::string(503, 'v')},  // the first piece of the line
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(header_field(0, row.name), row.value);
    }
    // A message without a body ends its header block at its own end, not in the next one.
    EXPECT_EQ(header_field(1, "subject"), "no body");
    EXPECT_EQ(header_field(2, "subject"), "merged");
}

// A listing of a large folder reads header blocks from a mapping of the working copy; what
// it finds must be what the stream gives, wherever a line starts or ends among the blocks
// of bytes the line ends are looked for in, up to the end of the file.
TEST_F(Load, MappedHeaderValuesMatchTheStream) {
    folder_state.msg_limit = NO_MSG_LIMIT;
    std::string text;
    for (int i = 0; i < 2001; ++i) text += message("Subject: filler\n", "x\n");
    const int first = 2001;
    for (std::size_t pad = 0; pad < 140; ++pad)
        text += message("X-Pad: " + std::string(pad, 'p') + "\nSubject: s" + std::to_string(pad) +
                            "\r\nTo: a" + std::string(1, '\0') + "b\n  folded\n",
                        "Subject: body\n");
    text += message("X-Long: " + std::string(70000, 'l') + "\nSubject: after long\n", "b\n");
    text += message("Subject: " + std::string(600, 's') + "\nTo: t\n", "b\n");
    text += std::string(sep) + "Subject: at the end";
    ASSERT_EQ(load(text), load_t::loaded);
    const int count = folder_state.msg_cnt();
    ASSERT_EQ(count, first + 143);
    std::vector<std::optional<std::string>> plain;
    for (int n = first; n < count; ++n)
        for (const char* name : {"subject", "to", "x-long"}) plain.push_back(header_field(n, name));
    EXPECT_EQ(plain[0], "s0");
    EXPECT_EQ(plain[1], std::string("a\0b", 3) + " folded");
    EXPECT_EQ(plain[140 * 3], "after long");
    EXPECT_EQ(plain[142 * 3], "at the end");
    std::size_t k = 0;
    working_copy_map_t map;
    for (int n = first; n < count; ++n) {
        header_block_scope_t scope;
        for (const char* name : {"subject", "to", "x-long"}) {
            SCOPED_TRACE(std::to_string(n) + " " + name);
            EXPECT_EQ(header_field(n, name), plain[k++]);
        }
    }
}

TEST_F(Load, HeaderValueStaysBelowOneLine) {
    std::string headers;
    for (int i = 0; i < 30; ++i) headers += "To: " + std::string(30, static_cast<char>('a' + i % 26)) + "\n";
    ASSERT_EQ(load(message(headers, "")), load_t::loaded);
    auto to = header_field(0, "to");
    ASSERT_TRUE(to);
    EXPECT_LT(to->size(), 511u);
    EXPECT_EQ(to->substr(0, 34), std::string(30, 'a') + ", " + "bb");
    EXPECT_NE(to->back(), ',');
}

TEST_F(Load, TestFolderTakesBothReadings) {
    const struct {
        const char* text;
        int result;
    } rows[] = {
        {"", 1},
        {"From bob Wed May  2 12:30:00 1990\n", 1},
        {"From bob Wed May  2 12:30:00 1990\r\nbody\n", 1},
        {"\nFrom bob Wed May  2 12:30:00 1990\n", 1},
        {"\xef\xbb\xbf \nFrom A\nSubject: x\n", 1},
        {"From alice at example.com  Wed Dec  1 08:26:40 2010\nFrom: a\n", 1},
        {"From bob is not a date\n", 0},
        {"From A\n\nSubject: x\n", 0},
        {"  \n\t\n", 0},
        {"Subject: x\n", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        spill(folder(), row.text);
        EXPECT_EQ(test_folder(folder(), nullptr), row.result);
    }
    EXPECT_EQ(test_folder((dir_ / "missing").string(), nullptr), 0);
}

// ---- The folder command's refusals and read-only decision ---------------------------------

int run_folder_cmd(argv_t words, std::string* printed) {
    testing::internal::CaptureStdout();
    int r = folder_cmd(static_cast<int>(words.size()), words, nullptr);
    std::fflush(stdout);
    *printed = testing::internal::GetCapturedStdout();
    return r;
}

TEST_F(Load, FolderCommandRefusals) {
    spill(folder(), message("", "a\n"));
    std::string printed;
    core_state.glob_flags |= IS_SENDING;
    EXPECT_EQ(run_folder_cmd({"update"}, &printed), -1);
    EXPECT_EQ(printed, "You can't use the update command when sending.\n");
    core_state.glob_flags &= ~IS_SENDING;
    core_state.tempfile_name.clear();
    EXPECT_EQ(run_folder_cmd({"fo", folder()}, &printed), -1);
    EXPECT_EQ(printed, "You can't use the fo command in init files.\n");
    EXPECT_EQ(folder_state.msg_cnt(), 0);
}

TEST_F(Load, FolderWithoutWritePermissionOpensReadOnly) {
    spill(folder(), message("", "a\n"));
    fs::permissions(folder(), fs::perms::owner_read);
    if (platform::file_access_host(folder(), platform::ACCESS_WRITE) == 0)
        GTEST_SKIP() << "permissions do not refuse writing here (running as root)";
    std::string printed;
    EXPECT_EQ(run_folder_cmd({"folder", "-N", folder()}, &printed), 0);
    EXPECT_TRUE(core_state.glob_flags & READ_ONLY);
    // Matched from the last part of the path on, so what comes before it does not matter. A
    // message without a Status header counts as both new and unread.
    EXPECT_NE(printed.find("/folder\" [read only]: 1 message, 1 new, 1 unread\n"), std::string::npos)
        << printed;
    ASSERT_TRUE(msg_get(0, 512));
    // The folder command chose read-only mode by itself, and the message must still be readable
    // then.
    EXPECT_EQ(*msg_get(0, 512), sep);
}

TEST_F(Load, MsgGetReadsTheSeparator) {
    ASSERT_EQ(load(message("", "a\n") + message("", "b\n")), load_t::loaded);
    EXPECT_EQ(msg_get(1, 512), sep);
    EXPECT_EQ(msg_get(1, 6), "From ");
    EXPECT_EQ(msg_get(1, 0), "");
}

}  // namespace
}  // namespace pelm
