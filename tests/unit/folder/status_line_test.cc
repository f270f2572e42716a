// trim_filename: the folder directory as "+", home as "~", the current directory dropped,
// and where each of them does not apply.
#include "folder/status_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/core.h"
#include "platform/environ.h"
#include "settings/settings.h"

namespace pelm {
namespace {

struct row_t {
    std::optional<std::string> home, folder, cwd;  // the variables; none is unset
    std::string path;
    std::string expected;
};

TEST(TrimFilename, Table) {
    const std::optional<std::string> none;
    const row_t rows[] = {
        // The folder directory, by default ~/mail.
        {"/h/ann", none, none, "/h/ann/mail/inbox", "+inbox"},
        {"/h/ann", none, none, "/h/ann/mail", "+"},
        {"/h/ann", none, none, "/h/ann/mail/a/b", "+a/b"},
        {"/h/ann", "/srv/box", none, "/srv/box/x", "+x"},
        {"/h/ann", "", none, "/h/ann/mail/x", "+x"},
        {none, none, none, "~/mail/x", "+x"},
        {none, "/srv/box", none, "/srv/box/x", "+x"},
        // Home, when it is not the folder directory itself.
        {"/h/ann", none, none, "/h/ann/mailx", "~/mailx"},
        {"/h/ann", none, none, "/h/ann", "~"},
        {"/h/ann", "/h/ann", none, "/h/ann/x", "~/x"},
        // The current directory, only with something after it.
        {"/h/ann", none, "/work", "/work/notes", "notes"},
        {"/h/ann", none, "/work", "/work", "/work"},
        // Exact prefixes only: no partial names, no other case, no backslash.
        {"/h/ann", none, "/work", "/h/annx/a", "/h/annx/a"},
        {"/h/ann", none, none, "/H/ann/mbox", "/H/ann/mbox"},
        {"/h/ann", none, none, "/h/ann\\mbox", "/h/ann\\mbox"},
    };
    for (const char* name : {"HOME", "FOLDER", "CWD"}) platform::env_unset(name);
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.path);
        settings_state = {};
        if (row.home) set_var("home", *row.home);
        if (row.folder) set_var("folder", *row.folder);
        if (row.cwd) set_var("cwd", *row.cwd);
        EXPECT_EQ(trim_filename(row.path), row.expected);
    }
    settings_state = {};
}

}  // namespace
}  // namespace pelm
