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

using enum path_need_t;
using enum path_kind_t;

struct row_t {
    std::string path;
    path_need_t need;
    std::string expected;
    path_kind_t kind;
};

void check(const row_t& row) {
    SCOPED_TRACE(row.path + (row.need == may_be_new ? " may be new" : " must exist"));
    path_result_t got = getpath(row.path, row.need);
    EXPECT_EQ(got.path, row.expected);
    EXPECT_EQ(got.kind, row.kind);
}

TEST_F(Getpath, HomeForms) {
    const std::string h = home();
    const row_t rows[] = {
        {"", must_exist, h, directory},
        {"~", must_exist, h, directory},
        {"~/mbox", must_exist, h + "/mbox", file},  // joined with "/"
        {"~\\mbox", must_exist, h + "/mbox", file},
        {"~/mail/inbox", must_exist, h + "/mail/inbox", file},
        {"~/new", may_be_new, h + "/new", file},    // a new file is acceptable
        {"~/new", must_exist, "No such file or directory", error},
        {"~/mbox/x", may_be_new, "Not a directory", error},  // only a missing file may be new
        {"~bob/x", may_be_new, "no such user: bob", error},
        {"~bob\\x", may_be_new, "no such user: bob", error},
        {"~bob", may_be_new, "no such user: bob", error},
        // the name ends at a slash first
        {"~bob\\x/y", may_be_new, "no such user: bob\\x", error},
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
        check({"~", may_be_new, tmp, directory});
        check({"~/zz-none", may_be_new, tmp + "/zz-none", file});
        platform::env_unset("TMPDIR");
        check({"~", may_be_new, "/tmp", directory});
    }
}

TEST_F(Getpath, SpoolForms) {
    const std::string spool = core_state.spool_dir;
    const row_t rows[] = {
        {"%", must_exist, core_state.spool_mailbox, file},
        {"% ignored", must_exist, core_state.spool_mailbox, file},
        {"%\tignored", must_exist, core_state.spool_mailbox, file},
        {"%bob", must_exist, spool + "/bob", file},
        {"%carol", may_be_new, spool + "/carol", file},
    };
    for (const auto& row : rows) check(row);
}

TEST_F(Getpath, FolderForms) {
    const std::string h = home();
    // folder unset: "~/mail"
    check({"+inbox", must_exist, h + "/mail/inbox", file});
    check({"+", must_exist, h + "/mail", directory});
    check({"+new", may_be_new, h + "/mail/new", file});
    check({"+new", must_exist, "No such file or directory", error});
    // a relative folder lies under home
    set_var("folder", "Mail2");
    check({"+inbox", must_exist, h + "/Mail2/inbox", file});
    set_var("folder", "~/Mail2");
    check({"+inbox", must_exist, h + "/Mail2/inbox", file});
    // an absolute folder is used as it is
    set_var("folder", r() + "/ann/mail");
    check({"+inbox", must_exist, r() + "/ann/mail/inbox", file});
    check({"+", must_exist, r() + "/ann/mail", directory});
    // an expansion error of the folder comes back unchanged
    set_var("folder", "~bob/mail");
    check({"+inbox", may_be_new, "no such user: bob", error});
    // an empty folder counts as unset
    set_var("folder", "");
    check({"+inbox", must_exist, h + "/mail/inbox", file});
}

TEST_F(Getpath, LiteralFormsDrivesAndPatterns) {
    const std::string h = home();
    platform::env_set("PELM_DRIVE_Q", r() + "/ann");
    const row_t rows[] = {
        {"\\+inbox", may_be_new, "+inbox", file},  // the backslash protects the "+"
        {"\\~", may_be_new, "~", file},
        {r() + "/ann/mbox", must_exist, r() + "/ann/mbox", file},
        {"q:", must_exist, "q:.", directory},           // a bare drive is its current directory
        {"q:mbox", must_exist, "q:mbox", file},
        {"~/star*", may_be_new, h + "/star*", file},  // exists on disk, yet never found
        {"~/star*", must_exist, "No such file or directory", error},
        {"~/mbo?", must_exist, "No such file or directory", error},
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
