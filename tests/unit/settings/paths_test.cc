// Path expansion: the "~", "%", "+" and "\" forms, bare drives, pattern characters, and
// what the status lookup makes of the result.
#include "settings/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/core.h"
#include "platform/environ.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

class Getpath : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / "pelm_getpath";
        fs::remove_all(root_);
        fs::create_directories(root_ / "ann" / "mail");
        fs::create_directories(root_ / "ann" / "Mail2");
        fs::create_directories(root_ / "spool");
        for (auto f : {"ann/mbox", "ann/mail/inbox", "ann/Mail2/inbox", "ann/star*",
                       "spool/ann", "spool/bob"})
            std::ofstream(root_ / f) << "x";
        for (const char* name : {"HOME", "FOLDER"}) platform::env_unset(name);
        settings_state = {};
        core_state = {};
        core_state.spool_dir = root_.string() + "/spool";
        core_state.spool_mailbox = core_state.spool_dir + "/ann";
        set_var("home", home());
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string home() const { return (root_ / "ann").string(); }
    std::string r() const { return root_.string(); }

    fs::path root_;
};

struct row_t {
    std::string path;
    int kind_in;
    std::string expected;
    int kind;
};

void check(const row_t& row) {
    SCOPED_TRACE(row.path + " kind " + std::to_string(row.kind_in));
    path_result_t got = getpath(row.path, row.kind_in);
    EXPECT_EQ(got.path, row.expected);
    EXPECT_EQ(got.kind, row.kind);
}

TEST_F(Getpath, HomeForms) {
    const std::string h = home();
    const row_t rows[] = {
        {"", 0, h, 1},
        {"~", 0, h, 1},
        {"~/mbox", 0, h + "/mbox", 0},  // joined with "/"
        {"~\\mbox", 0, h + "/mbox", 0},
        {"~/mail/inbox", 0, h + "/mail/inbox", 0},
        {"~/new", 1, h + "/new", 0},    // a new file is acceptable
        {"~/new", 0, "No such file or directory", -1},
        {"~/mbox/x", 1, "Not a directory", -1},  // only a missing file may be new
        {"~bob/x", 1, "no such user: bob", -1},
        {"~bob\\x", 1, "no such user: bob", -1},
        {"~bob", 1, "no such user: bob", -1},
        {"~bob\\x/y", 1, "no such user: bob\\x", -1},  // the name ends at a slash first
    };
    for (const auto& row : rows) check(row);
}

TEST_F(Getpath, HomeUnsetOrEmptyIsTheTemporaryDirectory) {
    const std::string tmp = home();
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            set_var("home", value);
        else
            var_unset(settings_state.set_list, "home");
        platform::env_set("TMPDIR", tmp);
        check({"~", 1, tmp, 1});
        check({"~/zz-none", 1, tmp + "/zz-none", 0});
        platform::env_unset("TMPDIR");
        check({"~", 1, "/tmp", 1});
    }
}

TEST_F(Getpath, SpoolForms) {
    const std::string spool = core_state.spool_dir;
    const row_t rows[] = {
        {"%", 0, core_state.spool_mailbox, 0},
        {"% ignored", 0, core_state.spool_mailbox, 0},
        {"%\tignored", 0, core_state.spool_mailbox, 0},
        {"%bob", 0, spool + "/bob", 0},
        {"%carol", 1, spool + "/carol", 0},
    };
    for (const auto& row : rows) check(row);
}

TEST_F(Getpath, FolderForms) {
    const std::string h = home();
    // folder unset: "~/mail"
    check({"+inbox", 0, h + "/mail/inbox", 0});
    check({"+", 0, h + "/mail", 1});
    check({"+new", 1, h + "/mail/new", 0});
    check({"+new", 0, "No such file or directory", -1});
    // a relative folder lies under home
    set_var("folder", "Mail2");
    check({"+inbox", 0, h + "/Mail2/inbox", 0});
    set_var("folder", "~/Mail2");
    check({"+inbox", 0, h + "/Mail2/inbox", 0});
    // an absolute folder is used as it is
    set_var("folder", r() + "/ann/mail");
    check({"+inbox", 0, r() + "/ann/mail/inbox", 0});
    check({"+", 0, r() + "/ann/mail", 1});
    // an expansion error of the folder comes back unchanged
    set_var("folder", "~bob/mail");
    check({"+inbox", 1, "no such user: bob", -1});
    // an empty folder counts as unset
    set_var("folder", "");
    check({"+inbox", 0, h + "/mail/inbox", 0});
}

TEST_F(Getpath, LiteralFormsDrivesAndPatterns) {
    const std::string h = home();
    platform::env_set("PELM_DRIVE_Q", r() + "/ann");
    const row_t rows[] = {
        {"\\+inbox", 1, "+inbox", 0},  // the backslash protects the "+"
        {"\\~", 1, "~", 0},
        {r() + "/ann/mbox", 0, r() + "/ann/mbox", 0},
        {"q:", 0, "q:.", 1},           // a bare drive is its current directory
        {"q:mbox", 0, "q:mbox", 0},
        {"~/star*", 1, h + "/star*", 0},  // exists on disk, yet never found
        {"~/star*", 0, "No such file or directory", -1},
        {"~/mbo?", 0, "No such file or directory", -1},
    };
    for (const auto& row : rows) check(row);
    platform::env_unset("PELM_DRIVE_Q");
}

TEST_F(Getpath, FileAccess) {
    const std::string h = home();
    EXPECT_EQ(file_access(h + "/mbox", 0), 0);
    EXPECT_EQ(file_access(h + "\\mbox", 2), 0);
    EXPECT_EQ(file_access(h + "/missing", 0), -1);
    EXPECT_EQ(file_access(h + "/star*", 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace pelm
