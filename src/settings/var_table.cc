#include <cstddef>
#include <iterator>

#include "base/base.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// Both pointers refer to string literals, which live as long as the program, so rows own nothing
// and the table can be built at compile time.
struct var_row_t {
    // Compared whole and with case, so it must be spelled exactly as the user types it after "set
    // ?".
    const char* name;
    // Printed as it stands after the name and a colon, so it holds neither the name nor a line
    // end. The raw strings let quotes appear in it without escapes.
    const char* description;
};

// The known variables in the order "set ?all" shows them.
constexpr var_row_t var_table[] = {
    {"alwaysignore", R"d(Always ignore the message headers on the 'ignored' list.)d"},
    {"ask", R"d(Prompts for a subject on outgoing mail.)d"},
    {"askcc", R"d(Ask for list of Carbon Copy recipients whenever sending mail.)d"},
    {"autodelete", R"d(Automatically delete ALL READ messages whenever you update mail.)d"},
    {"autoedit", R"d(Automatically enter editor for REPLIES only (not toolmode).)d"},
    {"autoinclude", R"d(Include a copy of author's message each time you reply to mail.)d"},
    {"autoprint", R"d(Display the next message on the list when you delete a message.)d"},
    {"auto_route", R"d(Remove redundant uucp addresses when replying to messages.)d"},
    {"autosign", R"d(Add file (~/.signature if set but no value) at end of all letters.)d"},
    {"autosign2", R"d(Signature to use for specific addresses. \"addr, ... : <signature>\")d"},
    {"cdpath", R"d(Path to search for directories when the "cd" command is issued.)d"},
    {"cmd_help", R"d(Location of the general help file for line and curses modes.)d"},
    {"complete", R"d(The character typed to cause a word completion to occur.)d"},
    {"crt", R"d(The number of lines a message must have for 'pager' to be invoked.)d"},
    {"crt_win", R"d(Lines in the tool mode text subwindow for paging messages.)d"},
    {"curses_help", R"d(List of curses commands whose bindings appear in the help display.)d"},
    {"date_received", R"d(Time displayed for message headers shows date received (or sent))d"},
    {"dead", R"d(The name of the file to store dead mail (default = ~/dead.letter).)d"},
    {"domain_route", R"d(Cause short-circuiting of domain addresses when auto-routing.)d"},
    {"dos", R"d(Non-pelm commands are considered to be DOS or OS/2 commands.)d"},
    {"dot", R"d(Allow "." on a line by itself to send letter.)d"},
    {"edit_hdrs", R"d(Allow headers of messages to be edited using your editor.)d"},
    {"editor", R"d(Editor for message editing (default = env EDITOR or "vi").)d"},
    {"escape", R"d(Escape character for extended editing commands (default = ~).)d"},
    {"fignore", R"d(Filename extensions or patterns ignored in completions.)d"},
    {"folder", R"d(Full pathname to the directory where personal folders are kept.)d"},
    {"fortune", R"d(Add fortune to end of letters.  Flag to "fortune" is optional.)d"},
    {"fortunates", R"d(Those who will receive fortunes if fortune is set (default: All).)d"},
    {"hdr_format", R"d(Formatting string for headers.  "headers -?" or help hdr_format.)d"},
    {"history", R"d(How many commands to remember (like csh).)d"},
    {"hold", R"d(Read but not deleted messages are saved in spool -- not mbox.)d"},
    {"home", R"d(The user's home directory.)d"},
    {"hostname", R"d(User-definable name for the name of your machine.)d"},
    {"html_filter", R"d(Command that renders an HTML part as text for display (reads it on stdin).)d"},
    {"ignore_bang", R"d(Ignore '!' as a history reference.  Otherwise, escape by: \!)d"},
    {"ignoreeof", R"d(Ignores EOF as exit, or (if set), execute "command".)d"},
    {"indent_str", R"d(String to offset included messages within your letters.)d"},
    {"in_reply_to", R"d(When responding to mail, add In-Reply-To: to message headers.)d"},
    {"keepsave", R"d(Prevents messages from being marked as `deleted' when you `save'.)d"},
    {"known_hosts", R"d(List of hosts that your site is known to uucp mail to.)d"},
    {"lister", R"d(Command to list directories.  Args are appended or inserted at %s.)d"},
    {"logfile", R"d(Log outgoing mail headers only.  Message text not logged.)d"},
    {"mail_icon", R"d(Alternate pixmap to use when tool is closed to an icon.)d"},
    {"mbox", R"d(Filename to use instead of ~/mbox for default mailbox.)d"},
    {"metoo", R"d(When replying to mail, metoo preserves your name on mailing list.)d"},
    {"mil_time", R"d(24-hour military time format is used whenever a time is printed.)d"},
    {"msg_limit", R"d(Messages a folder may hold (default 500; 0 = no limit); read at the next folder.)d"},
    {"msg_win", R"d(Number of lines in the message composition window for tool mode.)d"},
    {"newline", R"d(Ignore RETURN.  If set to a command, execute that command.)d"},
    {"newmail_icon", R"d(Alternate icon shown when new mail is available.)d"},
    {"no_expand", R"d(Prevents expansion of Pelm aliases in outgoing mail headers.)d"},
    {"no_hdrs", R"d(If set, personalized headers are NOT inserted to outgoing mail.)d"},
    {"no_mime", R"d(Show and quote messages as stored: no MIME or character-set decoding.)d"},
    {"no_reverse", R"d(Disables reverse video in curses mode -- uses "bold" in tool mode.)d"},
    {"nonobang", R"d(Suppresses errors from unsuccessful history references.)d"},
    {"nosave", R"d(Prevents aborted mail from being saved in $dead.)d"},
    {"output", R"d(The message list produced as output of the last command.)d"},
    {"pager", R"d(Program name to be used as a pager for messages longer than crt.)d"},
    {"pre_indent_str", R"d(String to precede message text interpolated into message body.)d"},
    {"post_indent_str", R"d(String to succeed message text interpolated into message body.)d"},
    {"print_cmd", R"d(Alternate program to use to send messages to the printer.)d"},
    {"printer", R"d(Printer to send messages to (default = environment PRINTER).)d"},
    {"prompt", R"d(Your prompt.  "help prompt" for more information.)d"},
    {"quiet", R"d(Turn off verbose messages and error bells in various conditions.)d"},
    {"realname", R"d(Your real name.)d"},
    {"record", R"d(Save all outgoing mail in specified filename.)d"},
    {"reply_to_hdr", R"d(List of headers use to construct reply addresses from a message.)d"},
    {"save_empty", R"d(Folders which have all messages deleted are NOT removed on updates.)d"},
    {"screen", R"d(Number of headers to print in non-suntools (text) mode.)d"},
    {"screen_win", R"d(Set the size of the header window for the tool mode only.)d"},
    {"show_deleted", R"d(Show deleted messages in headers listings (unused in curses mode))d"},
    {"show_hdrs", R"d(When displaying a message, show list of "headers" only.)d"},
    {"sendmail", R"d(Program to use to deliver mail instead of using the default.)d"},
    {"sort", R"d(Pre-sorting of messages on pelm startup (set to valid sort option).)d"},
    {"squeeze", R"d(When reading messages, squeeze all blank lines into one.)d"},
    {"status", R"d(The success or failure status of the most recent command.)d"},
    {"thisfolder", R"d(This read-only variable gives the current folder name.)d"},
    {"tool_help", R"d(Location of the help file for tool mode.)d"},
    {"toplines", R"d(Number of lines to print of a message for the 'top' command.)d"},
    {"tmpdir", R"d(Directory to use for temporary files used by Pelm.)d"},
    {"ukdate", R"d(Pick uses UK date format (dd/mm/yy).)d"},
    {"verify", R"d(Verify to send, re-edit, or abort letter after editing.)d"},
    {"visual", R"d(Visual editor for messages (default = $editor or env VISUAL).)d"},
    {"warning", R"d(Print warning messages for non-fatal errors.)d"},
    {"wrap", R"d(After referencing last message, message pointer wraps to start.)d"},
    {"wrapcolumn", R"d(Column at which to wrap lines when composing messages.)d"},
};
static_assert(std::size(var_table) == 86);

// Gives, for example, "ask: Prompts for a subject on outgoing mail." without a newline; the
// callers in set_cmd add it when they print or page the line.
std::string help_line(const var_row_t& row) {
    // The first operand has to be a std::string, because two plain character pointers cannot be
    // joined with +.
    return std::string(row.name) + ": " + row.description;
}

}  // namespace

// An empty name is not an error: "set ?" alone ends up here with one, matches no row and gets the
// fallback line with nothing before its colon. Code that walks the table must therefore use the
// index form, since this one never signals an end.
std::string var_help(std::string_view name) {
    // A linear search is enough for a table this small, and it leaves the rows free to stay in
    // display order rather than sorted. The comparison is of whole texts: "ask" does not stop at
    // "askcc", and "Ask" finds no row. If a name stood in two rows, the first would win.
    for (const var_row_t& row : var_table)
        if (name == row.name) return help_line(row);
    // The name is copied into a std::string first because a string_view cannot be joined with +.
    return std::string(name) + ": Not a default " + core_state.prog_name + " variable.";
}

// The name takes precedence: when it is not empty, index is ignored and may hold anything.
std::optional<std::string> var_help(int index, std::string_view name) {
    // Picks the overload that takes just a name, so this is no recursion, and the result is never
    // empty.
    if (!name.empty()) return var_help(name);
    // The test for a negative index must come first: cast to an unsigned type, -1 would become a
    // huge number. Index 83 is the first past the end and gives nullopt, which ends the loop of
    // show_all_variable_help.
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(var_table)) return std::nullopt;
    // The check above has proved the index in range; the array access itself checks nothing.
    return help_line(var_table[index]);
}

}  // namespace pelm
