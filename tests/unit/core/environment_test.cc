// The user's environment: configuration lines, and where login name, home and the mail
// directories come from, including every way start-up gives up.
#include "core/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/core.h"
#include "platform/environ.h"
#include "platform/host.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

// Writes small configuration files, sets environment variables and checks what lookup_setting and
// init_env make of them. The lookup tests query one open file directly. The init_env tests use a
// fixture that clears the variables and the global state first, then read the results back from
// core_state and settings_state. Where start-up is expected to give up, init_env ends the process,
// so it runs in a child whose standard output goes to a file that the parent reads afterwards.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Binary mode hands back the bytes unchanged. A file that cannot be opened reads as an empty
// string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- lookup_setting -------------------------------------------------------------------

struct setting_row_t {
    const char* name;
    // No value means the name was not found, while an empty string means it was found with nothing
    // after the "=".
    std::optional<std::string> value;
};

TEST(LookupSetting, ExactNamesFirstMatchBytesKept) {
    fs::path p = fs::temp_directory_path() / "pelm_lookup_setting.rc";
    // Longer than one 511-byte piece on purpose: "Long=" takes 5 bytes, which leaves 506 of the
    // 600 v's as the value. The "Last" line behind it must still be found.
    const std::string long_value(600, 'v');
    write_file(p, "no equals sign here\n"
                  "Mailbox =blank-before\n"
                  "home=lower\n"
                  "Home=/home/ann\r\n"
                  "Home=second\n"
                  "Spaced= a b \n"
                  "Empty=\n"
                  "Multi=a=b\n"
                  "Bin=" + std::string("a\0b\x01", 4) + "\n"
                  "Long=" + long_value + "\n"
                  "Last=end");
    // Binary mode lets the CR reach lookup_setting on every platform, so its removal is tested
    // there and not done by the C library.
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const setting_row_t rows[] = {
        {"Home", "/home/ann"},            // CR LF removed; the later Home loses
        {"home", "lower"},                // case matters
        {"Mailbox", std::nullopt},        // "Mailbox " is another name
        {"Mailbox ", "blank-before"},
        {"Spaced", " a b "},              // no blanks removed
        {"Empty", ""},
        {"Multi", "a=b"},                 // split at the first "="
        {"Bin", std::string("a\0b\x01", 4)},
        {"Long", long_value.substr(0, 511 - 5)},  // one piece of 511 bytes
        {"Last", "end"},                  // no line end at the end of the file
        {"no equals sign here", std::nullopt},
        {"Missing", std::nullopt},
        {"", std::nullopt},
    };
    // The rows share one handle and are not in file order: "home" is asked for after "Home" but
    // stands before it in the file. Each lookup therefore has to search from the start, wherever
    // the previous one stopped.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lookup_setting(f, row.name), row.value);
    }
    std::fclose(f);
    fs::remove(p);
}

TEST(LookupSetting, EmptyFileHasNothing) {
    fs::path p = fs::temp_directory_path() / "pelm_lookup_empty.rc";
    write_file(p, "");
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lookup_setting(f, "Home"), std::nullopt);
    std::fclose(f);
    fs::remove(p);
}

// ---- init_env -------------------------------------------------------------------------

class InitEnv : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pelm_env_" + std::string(::testing::UnitTest::GetInstance()
                                              ->current_test_info()
                                              ->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        for (const char* name : {"HOME", "NAME", "LOGNAME", "USER", "MAIL", "UUPCUSRRC",
                                 "UUPCSYSRC"})
            platform::env_unset(name);
        core_state = {};
        settings_state = {};
        core_state.prog_name = "pelm";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string home() const { return (dir_ / "home").string(); }
    // Returns the full path, ready to be put in an environment variable. A second call with the
    // same name overwrites the file.
    std::string rc(const char* name, const std::string& text) const {
        write_file(dir_ / name, text);
        return (dir_ / name).string();
    }
    // Runs init_env in a child that must end with status 1; returns what it printed.
    std::string exit_text() {
        std::string out = (dir_ / "stdout").string();
        // EXPECT_EXIT matches only standard error, and the empty pattern accepts anything there,
        // so standard output is sent to a file. Status 99 means the redirection failed and 98 that
        // init_env returned, so neither can pass for the expected 1. Changes the child makes to
        // the global state never reach the parent.
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(99);
                init_env();
                std::_Exit(98);
            },
            ::testing::ExitedWithCode(1), "");
        return read_file(out);
    }
    static bool home_set() {
        const auto& list = settings_state.set_list;
        return std::any_of(list.begin(), list.end(),
                           [](const option_entry& e) { return e.name == "home"; });
    }

    fs::path dir_;
};

TEST_F(InitEnv, PlainEnvironmentWithDefaults) {
    platform::env_set("HOME", home());
    platform::env_set("LOGNAME", "ann");
    platform::env_set("NAME", "Ann Example");
    settings_state.crt = 5;
    settings_state.prompt_format = "x";
    init_env();
    EXPECT_EQ(core_state.login_name, "ann");
    EXPECT_EQ(core_state.spool_dir, "/var/mail");
    EXPECT_EQ(core_state.spool_mailbox, "/var/mail/ann");
    EXPECT_EQ(core_state.lib_dir, PELM_DATA_DIR);
    EXPECT_EQ(get_var("home"), home());
    EXPECT_EQ(get_var("realname"), "Ann Example");
    EXPECT_EQ(get_var("prog_name"), "pelm");
    EXPECT_FALSE(is_set("hostname"));
    EXPECT_EQ(settings_state.crt, 24);
    EXPECT_EQ(settings_state.screen, 18);
    EXPECT_EQ(settings_state.wrap_column, 0);
    EXPECT_EQ(settings_state.escape_string, "~");
    EXPECT_EQ(settings_state.prompt_format, "Msg %m of %t: ");
}

TEST_F(InitEnv, WithoutAUserFileTheHostAnswers) {
    const std::optional<platform::account_t> account = platform::user_account();
    ASSERT_TRUE(account);
    struct row_t {
        const char* what;
        std::optional<std::string> logname, user, home;
        std::string login, home_var;
    };
    const row_t rows[] = {
        {"LOGNAME first", "ann", "bob", home(), "ann", home()},
        {"then USER", std::nullopt, "bob", home(), "bob", home()},
        {"an empty LOGNAME is none", "", "bob", home(), "bob", home()},
        {"then the password entry", std::nullopt, "", home(), account->login, home()},
        {"no HOME: the entry's home", "ann", std::nullopt, std::nullopt, "ann", account->home},
        {"an empty HOME is none", "ann", std::nullopt, "", "ann", account->home},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        settings_state = {};
        for (const char* name : {"LOGNAME", "USER", "HOME"}) platform::env_unset(name);
        if (row.logname) platform::env_set("LOGNAME", *row.logname);
        if (row.user) platform::env_set("USER", *row.user);
        if (row.home) platform::env_set("HOME", *row.home);
        testing::internal::CaptureStdout();
        init_env();
        (void)testing::internal::GetCapturedStdout();
        EXPECT_EQ(core_state.login_name, row.login);
        EXPECT_EQ(get_var("home").value_or(""), row.home_var);
    }
}

TEST_F(InitEnv, MailNamesTheMailboxOnlyWithoutASystemFile) {
    platform::env_set("HOME", home());
    platform::env_set("LOGNAME", "ann");
    platform::env_set("MAIL", "/srv/inbox");
    init_env();
    EXPECT_EQ(core_state.spool_mailbox, "/srv/inbox");
    EXPECT_EQ(core_state.spool_dir, "/var/mail");
    platform::env_set("MAIL", "");
    init_env();
    EXPECT_EQ(core_state.spool_mailbox, "/var/mail/ann");
    platform::env_set("MAIL", "/srv/inbox");
    platform::env_set("UUPCSYSRC", rc("sys.rc", "MailDir=/var/spool/x\n"));
    init_env();
    EXPECT_EQ(core_state.spool_mailbox, "/var/spool/x/ann");
}

TEST_F(InitEnv, UupcFilesReplaceTheEnvironment) {
    // This directory does not exist, so using it would print a complaint. The empty output shows
    // that Home from the user file was taken instead.
    platform::env_set("HOME", "/nonexistent/env-home");
    platform::env_set("LOGNAME", "envuser");
    platform::env_set("UUPCUSRRC", rc("user.rc", "Home=" + home() + "\nMailbox=ann\n"));
    platform::env_set("UUPCSYSRC", rc("sys.rc", "MailDir=/var/spool/x\nPelmDir=/opt/pelm"));
    testing::internal::CaptureStdout();
    init_env();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(core_state.login_name, "ann");
    EXPECT_EQ(core_state.spool_dir, "/var/spool/x");
    EXPECT_EQ(core_state.lib_dir, "/opt/pelm");
    EXPECT_EQ(get_var("home"), home());
}

TEST_F(InitEnv, SystemFileWithoutPelmDirGivesTheDefaultLibrary) {
    platform::env_set("HOME", home());
    platform::env_set("LOGNAME", "ann");
    platform::env_set("UUPCSYSRC", rc("sys.rc", "MailDir=/var/spool/x\n"));
    init_env();
    EXPECT_EQ(core_state.lib_dir, PELM_DATA_DIR);
    EXPECT_EQ(core_state.spool_dir, "/var/spool/x");
}

TEST_F(InitEnv, BareDriveHomeIsTestedAtItsRoot) {
    // Stands in for drive q: by pointing it at an existing directory. The home variable still
    // keeps "q:" as written in the file.
    platform::env_set("PELM_DRIVE_Q", home());
    platform::env_set("LOGNAME", "ann");
    platform::env_set("UUPCUSRRC", rc("user.rc", "Home=q:\nMailbox=ann\n"));
    testing::internal::CaptureStdout();
    init_env();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(get_var("home"), "q:");
    // SetUp does not clear this variable, so it would stay set for later tests in the same
    // process.
    platform::env_unset("PELM_DRIVE_Q");
}

TEST_F(InitEnv, UnusableHomeFallsBackToTheTemporaryDirectory) {
    platform::env_set("TMPDIR", "/var/tmp/t");
    struct row_t {
        std::string home;
        std::string printed;
    };
    const row_t rows[] = {
        {"/nonexistent/pelm-home",
         "/nonexistent/pelm-home: No such file or directory\nUsing \"/var/tmp/t\" as home.\n"},
        // writable, but a plain file (root may write where the mode forbids it)
        {rc("plain-home", ""),
         rc("plain-home", "") + ": Not a directory\nUsing \"/var/tmp/t\" as home.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.home);
        settings_state = {};
        platform::env_set("HOME", row.home);
        platform::env_set("LOGNAME", "ann");
        testing::internal::CaptureStdout();
        init_env();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_FALSE(home_set());
        EXPECT_EQ(core_state.login_name, "ann");
    }
    // Only a UUPC user file can still give an empty home.
    settings_state = {};
    platform::env_set("UUPCUSRRC", rc("user.rc", "Home=\nMailbox=ann\n"));
    testing::internal::CaptureStdout();
    init_env();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No home!? Using \"/var/tmp/t\" as home.\n");
    EXPECT_FALSE(home_set());
    platform::env_unset("TMPDIR");
}

TEST_F(InitEnv, StartUpEndsWithStatusOne) {
    struct row_t {
        const char* what;
        const char* home;
        const char* logname;
        const char* user_rc;  // contents, or nullptr for no UUPCUSRRC
        const char* sys_rc;
        std::string printed;
    };
    const row_t rows[] = {
        {"user file without Home", "/", "ann", "Mailbox=ann\n", nullptr,
         "Need HOME in environment or UUPCUSRRC 'Home' setting"},
        {"user file without Mailbox", "/", "ann", "Home=/\n", nullptr,
         "Need LOGNAME in environment or UUPCUSRRC 'MailBox' setting"},
        {"home checked before the system file", "/", "ann", "Mailbox=ann\n", "",
         "Need HOME in environment or UUPCUSRRC 'Home' setting"},
        {"system file without MailDir", "/", "ann", nullptr, "PelmDir=/opt\n",
         "Need UUPCUSRRC MailDir setting"},
        {"maildir named with another case", "/", "ann", nullptr, "maildir=/x\n",
         "Need UUPCUSRRC MailDir setting"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* name : {"HOME", "LOGNAME", "UUPCUSRRC", "UUPCSYSRC"})
            platform::env_unset(name);
        if (row.home) platform::env_set("HOME", row.home);
        if (row.logname) platform::env_set("LOGNAME", row.logname);
        if (row.user_rc) platform::env_set("UUPCUSRRC", rc("user.rc", row.user_rc));
        if (row.sys_rc) platform::env_set("UUPCSYSRC", rc("sys.rc", row.sys_rc));
        EXPECT_EQ(exit_text(), row.printed);
    }
}

TEST_F(InitEnv, ConfigurationFileThatCannotBeOpened) {
    // Home and login are both usable, so the configuration file is the only thing that can stop
    // start-up.
    platform::env_set("HOME", "/");
    platform::env_set("LOGNAME", "ann");
    // A missing file, and a directory, which is no file to open.
    for (const std::string& name : {(dir_ / "missing.rc").string(), home()}) {
        for (const char* var : {"UUPCUSRRC", "UUPCSYSRC"}) {
            SCOPED_TRACE(std::string(var) + " " + name);
            // Clearing both leaves exactly one file named per pass, so a failure on the user file
            // cannot hide how the system file is handled.
            platform::env_unset("UUPCUSRRC");
            platform::env_unset("UUPCSYSRC");
            platform::env_set(var, name);
            EXPECT_EQ(exit_text(), "Can't open " + name + "\n");
        }
    }
}

}  // namespace
}  // namespace pelm
