#include "core/environment.h"

#include <cerrno>
#include <cstdlib>

#include "core/core.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace pelm {
namespace {

const char* const DEFAULT_SPOOL_DIR = "c:/usr/mail";
const char* const DEFAULT_LIB_DIR = "c:/usr/lib/pelm";
const char* const FALLBACK_HOME = "c:/tmp";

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

user_env_t read_user_settings() {
    user_env_t env;
    env.home = platform::env_get("HOME");
    env.realname = platform::env_get("NAME");
    core_state.spool_dir = DEFAULT_SPOOL_DIR;
    core_state.lib_dir = DEFAULT_LIB_DIR;
    auto login = platform::env_get("LOGNAME");

    if (platform::file_t rc = open_config("UUPCUSRRC")) {
        // The file's settings win even when missing: a UUPC user is configured there only.
        env.home = lookup_setting(rc.get(), "Home");
        login = lookup_setting(rc.get(), "Mailbox");
        env.bare_drive = env.home && !env.home->empty() && env.home->back() == ':';
    }
    if (!env.home) leave("Need HOME in environment or UUPCUSRRC 'Home' setting");
    if (!login) leave("Need LOGNAME in environment or UUPCUSRRC 'MailBox' setting");
    core_state.login_name = *login;
    return env;
}

void read_system_settings() {
    if (platform::file_t rc = open_config("UUPCSYSRC")) {
        auto lib = lookup_setting(rc.get(), "PelmDir");
        auto spool = lookup_setting(rc.get(), "MailDir");
        core_state.lib_dir = lib ? *lib : DEFAULT_LIB_DIR;
        if (!spool) leave("Need UUPCUSRRC MailDir setting");
        core_state.spool_dir = *spool;
    }
}

// Sets variable home only when files can be written there; otherwise the code that needs
// home falls back to c:/tmp, and the user is told so.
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
    print(std::string("Using \"") + FALLBACK_HOME + "\" as home.\n");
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
