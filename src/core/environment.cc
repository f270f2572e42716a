#include "core/environment.h"

#include <cerrno>
#include <cstdlib>

#include "core/core.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// Where the help file and the library's init file are when no UUPC file says: the source
// tree's lib/ for a program run from its build tree, else the installed data directory,
// looked for beside the program first so that an installation moved whole still finds it.
std::string default_lib_dir() {
    if (platform::program_runs_from(PELM_BUILD_DIR)) return PELM_SOURCE_LIB_DIR;
    std::string beside = platform::beside_program(PELM_DATA_FROM_BIN);
    if (auto st = platform::file_status(beside); !beside.empty() && st && st->is_dir)
        return beside;
    return PELM_DATA_DIR;
}

// An environment variable that counts only when it holds something.
std::optional<std::string> env_value(std::string_view name) {
    auto value = platform::env_get(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// The working copy does not exist yet, so there is nothing for cleanup to do: the
// program simply ends.
[[noreturn]] void leave(std::string_view text) {
    print(text);
    flush_output();
    std::exit(1);
}

// Opens a configuration file named by an environment variable; none when the variable
// is unset. Ends the program when the file cannot be opened.
platform::file_t open_config(std::string_view env_name) {
    auto name = platform::env_get(env_name);
    if (!name) return {};
    platform::file_t f = platform::open_stream(*name, "r");
    if (!f) leave("Can't open " + *name + "\n");
    return f;
}

struct user_env_t {
    std::optional<std::string> home;
    std::optional<std::string> realname;
    bool bare_drive = false;  // home is a bare drive such as "c:"
};

// Without a UUPC user file the host answers too: USER after LOGNAME, and the password
// entry after both (cron, containers and su often set neither); an empty HOME is no home.
void read_host_user(std::optional<std::string>* home, std::optional<std::string>* login) {
    std::optional<platform::account_t> account = platform::user_account();
    if (!*login) *login = env_value("USER");
    if (!*login && account && !account->login.empty()) *login = account->login;
    if ((!*home || (*home)->empty()) && account && !account->home.empty())
        *home = account->home;
}

user_env_t read_user_settings() {
    user_env_t env;
    env.home = platform::env_get("HOME");
    env.realname = platform::env_get("NAME");
    auto login = env_value("LOGNAME");

    if (platform::file_t rc = open_config("UUPCUSRRC")) {
        // The file's settings win even when missing: a UUPC user is configured there only.
        env.home = lookup_setting(rc.get(), "Home");
        login = lookup_setting(rc.get(), "Mailbox");
        env.bare_drive = env.home && !env.home->empty() && env.home->back() == ':';
    } else {
        read_host_user(&env.home, &login);
    }
    if (!env.home) leave("Need HOME in environment or UUPCUSRRC 'Home' setting");
    if (!login) leave("Need LOGNAME in environment or UUPCUSRRC 'MailBox' setting");
    core_state.login_name = *login;
    return env;
}

// The spool and library directories and the system mailbox in it. Without a UUPC system
// file MAIL names the mailbox itself, as every Linux mail program reads it.
void read_system_settings() {
    core_state.spool_dir = platform::SPOOL_DIR;
    core_state.lib_dir = default_lib_dir();
    std::optional<std::string> mail;
    if (platform::file_t rc = open_config("UUPCSYSRC")) {
        auto lib = lookup_setting(rc.get(), "PelmDir");
        auto spool = lookup_setting(rc.get(), "MailDir");
        if (lib) core_state.lib_dir = *lib;
        if (!spool) leave("Need UUPCUSRRC MailDir setting");
        core_state.spool_dir = *spool;
    } else {
        mail = env_value("MAIL");
    }
    core_state.spool_mailbox = mail ? *mail : core_state.spool_dir + "/" + core_state.login_name;
}

// Sets variable home only when files can be written there; otherwise the code that needs
// home falls back to the temporary directory, and the user is told so.
void set_home(const user_env_t& env) {
    const std::string& home = *env.home;
    if (!home.empty()) {
        // A bare drive names the drive's current directory; its root is what is meant.
        std::string tested = env.bare_drive ? home + "\\" : home;
        int rc = platform::file_access_host(tested, platform::ACCESS_WRITE);
        int err = errno;
        if (rc == 0) {
            // A writable plain file is no home: every ~/name under it would fail.
            auto st = platform::file_status(tested);
            if (st && st->is_dir) {
                set_var("home", home);
                return;
            }
            err = st ? ENOTDIR : errno;
        }
        sys_error(home, err);
    } else {
        print("No home!? ");
    }
    print("Using \"" + platform::temp_dir() + "\" as home.\n");
}

void set_initial_settings() {
    settings_state.crt = 24;
    settings_state.screen = 18;
    settings_state.wrap_column = 0;
    settings_state.escape_string = "~";
    settings_state.prompt_format = DEFAULT_PROMPT;
}

void set_hostname() {
    const auto& hosts = settings_state.own_hosts;
    if (hosts.empty()) return;
    std::string joined;
    for (const auto& h : hosts) {
        if (!joined.empty()) joined += ' ';
        joined += h;
    }
    set_var("hostname", joined);
}

// One piece of a configuration line without its line end; false at the end of the file.
bool read_config_line(std::FILE* file, std::string& line) {
    if (!platform::read_line(file, line, MAXLINELEN)) return false;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    } else if (!line.empty() && line.back() == '\r') {
        // A CR LF split by the piece limit is still one line end.
        int c = std::getc(file);
        if (c == '\n')
            line.pop_back();
        else if (c != EOF)
            std::ungetc(c, file);
    }
    return true;
}

}  // namespace

std::optional<std::string> lookup_setting(std::FILE* file, std::string_view name) {
    std::rewind(file);
    std::string line;
    while (read_config_line(file, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (std::string_view(line).substr(0, eq) == name) return line.substr(eq + 1);
    }
    return std::nullopt;
}

void init_env() {
    user_env_t env = read_user_settings();
    read_system_settings();
    set_home(env);
    if (env.realname) set_var("realname", *env.realname);
    set_initial_settings();
    set_hostname();
    set_var("prog_name", core_state.prog_name);
}

}  // namespace pelm
