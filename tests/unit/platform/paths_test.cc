// Program paths to host paths, and quoting for /bin/sh.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/environ.h"

namespace pelm::platform {
namespace {

struct drive_t {
    const char* name;
    std::optional<std::string> value;  // none: unset
};

struct path_row_t {
    std::vector<drive_t> drives;
    char current;  // the current drive
    std::string program;
    std::string host;
};

class host_path_test : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"PELM_DRIVE_C", "PELM_DRIVE_D", "PELM_DRIVE_c"}) env_unset(name);
        set_current_drive('C');
    }
};

TEST_F(host_path_test, table) {
    const std::vector<path_row_t> rows = {
        // Edges: empty, no drive.
        {{}, 'C', "", ""},
        {{}, 'C', "mbox", "mbox"},
        {{}, 'C', "c", "c"},
        {{}, 'C', ":x", ":x"},
        {{}, 'C', "1:x", "1:x"},
        {{}, 'C', "ab:c", "ab:c"},
        // Backslashes become slashes; relative stays relative.
        {{}, 'C', "mail\\box", "mail/box"},
        {{}, 'C', ".\\a\\b", "./a/b"},
        {{}, 'C', "..\\up", "../up"},
        {{}, 'C', "\\usr\\mail", "/usr/mail"},
        {{}, 'C', "/usr/mail", "/usr/mail"},
        {{}, 'C', "a/b\\c", "a/b/c"},
        // A drive with no PELM_DRIVE_ variable is the host root.
        {{}, 'C', "c:/tmp", "/tmp"},
        {{}, 'C', "c:\\usr\\mail", "/usr/mail"},
        {{}, 'C', "C:\\TMP\\X", "/TMP/X"},
        {{}, 'C', "c:\\", "/"},
        {{}, 'C', "d:\\notes", "/notes"},
        {{{"PELM_DRIVE_C", ""}}, 'C', "c:/tmp", "/tmp"},
        {{{"PELM_DRIVE_C", "/"}}, 'C', "c:/tmp", "/tmp"},
        // PELM_DRIVE_<upper-case letter> for either case of the letter.
        {{{"PELM_DRIVE_C", "/srv/dos-c"}}, 'C', "c:\\users\\ann\\mbox",
         "/srv/dos-c/users/ann/mbox"},
        {{{"PELM_DRIVE_C", "/srv/dos-c"}}, 'C', "C:/x", "/srv/dos-c/x"},
        {{{"PELM_DRIVE_C", "/srv/dos-c/"}}, 'C', "c:/x", "/srv/dos-c/x"},
        {{{"PELM_DRIVE_C", "/srv/dos-c"}}, 'C', "d:/x", "/x"},
        {{{"PELM_DRIVE_C", "/srv/dos-c"}}, 'C', "x\\c:\\y", "x/c:/y"},
        {{{"PELM_DRIVE_c", "/wrong"}}, 'C', "c:/tmp", "/tmp"},
        {{{"PELM_DRIVE_D", "rel/d"}}, 'C', "d:\\notes", "rel/d/notes"},
        // Drive-relative: the current drive's are relative to the current directory,
        // another drive's to that drive's directory.
        {{}, 'C', "c:notes", "notes"},
        {{}, 'C', "c:sub\\notes", "sub/notes"},
        {{}, 'C', "c:", "."},
        {{}, 'C', "d:notes", "/notes"},
        {{}, 'C', "d:", "/"},
        {{{"PELM_DRIVE_D", "/srv/d"}}, 'C', "d:notes", "/srv/d/notes"},
        {{{"PELM_DRIVE_D", "/srv/d"}}, 'C', "D:", "/srv/d/"},
        {{{"PELM_DRIVE_D", "/srv/d"}}, 'D', "d:notes", "notes"},
        {{{"PELM_DRIVE_C", "/srv/c"}}, 'd', "c:notes", "/srv/c/notes"},
        {{{"PELM_DRIVE_C", "/srv/c"}}, 'D', "c:\\notes", "/srv/c/notes"},
    };
    for (const path_row_t& row : rows) {
        for (const char* name : {"PELM_DRIVE_C", "PELM_DRIVE_D", "PELM_DRIVE_c"}) env_unset(name);
        for (const drive_t& d : row.drives)
            if (d.value) env_set(d.name, *d.value);
        set_current_drive(row.current);
        EXPECT_EQ(host_path(row.program), row.host) << "program path \"" << row.program << "\"";
    }
}

TEST_F(host_path_test, current_drive_is_upper_case) {
    EXPECT_EQ(current_drive(), 'C');
    set_current_drive('d');
    EXPECT_EQ(current_drive(), 'D');
    set_current_drive('1');
    EXPECT_EQ(current_drive(), 'D');
}

TEST(sh_quote_test, table) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        // Edges: empty, one quote.
        {"", "''"},
        {"'", "''\\'''"},
        // Plain words and blanks.
        {"abc", "'abc'"},
        {"a b\tc", "'a b\tc'"},
        {"ann@host.example", "'ann@host.example'"},
        // Quotes inside.
        {"it's", "'it'\\''s'"},
        {"''", "''\\'''\\'''"},
        {"\"q\"", "'\"q\"'"},
        // What the shell would otherwise interpret stays as it is inside single quotes.
        {"$HOME `id` $(id) \\ ; | & < > * ? ~", "'$HOME `id` $(id) \\ ; | & < > * ? ~'"},
        {"a\nb", "'a\nb'"},
        {std::string("a\0b", 3), std::string("'a\0b'", 5)},
    };
    for (const auto& [text, quoted] : rows) EXPECT_EQ(sh_quote(text), quoted) << text;
}

TEST_F(host_path_test, sh_host_path_quotes_the_host_form) {
    EXPECT_EQ(sh_host_path("c:\\tmp\\it's a.tmp"), "'/tmp/it'\\''s a.tmp'");
    env_set("PELM_DRIVE_C", "/srv/dos c");
    EXPECT_EQ(sh_host_path("c:\\p_1.tmp"), "'/srv/dos c/p_1.tmp'");
}

}  // namespace
}  // namespace pelm::platform
