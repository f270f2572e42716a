// The three command tables, the one index of every command. They are searched in the
// order cmd_table, ucb_cmd_table, hidden_cmd_table with an exact, case-sensitive name;
// the first equal name wins. Rows keep each table's order; "?" sorts its own copy.
#include <string>
#include <vector>

#include "cmd/builtins.h"
#include "cmd/cmd.h"
#include "cmd/source.h"
#include "dos/dos.h"
#include "folder/folder.h"
#include "search/search.h"
#include "send/send.h"
#include "settings/settings.h"
#include "term/term.h"
#include "view/view.h"

namespace pelm {
namespace {

// The real commands: shown by "?".
const std::vector<command_entry_t> cmd_table = {
    {"?", question_mark},
    {"sh", sh_cmd},
    {"alias", alias_cmd},
    {"unalias", alias_cmd},
    {"expand", alias_cmd},
    {"cmd", alias_cmd},
    {"uncmd", alias_cmd},
    {"un_hdr", alias_cmd},
    {"my_hdr", alias_cmd},
    {"fkey", alias_cmd},
    {"unfkey", alias_cmd},
    {"from", from_cmd},
    {"set", set_cmd},
    {"unset", set_cmd},
    {"ignore", set_cmd},
    {"unignore", set_cmd},
    {"version", version_cmd},
    {"help", help_cmd},
    {"pick", pick_cmd},
    {"sort", sort_cmd},
    {"next", readmsg},
    {"previous", readmsg},
    {"type", readmsg},
    {"print", readmsg},
    {"top", readmsg},
    {"saveopts", saveopts_cmd},
    {"source", source_cmd},
    {"headers", headers_cmd},
    {"ls", ls_cmd},
    {"folder", folder_cmd},
    {"update", folder_cmd},
    {"cd", cd_cmd},
    {"pwd", cd_cmd},
    {"exit", quit_cmd},
    {"quit", quit_cmd},
    {"write", save_msg},
    {"save", save_msg},
    {"copy", save_msg},
    {"folders", folders_cmd},
    {"merge", merge_cmd},
    {"map", map_cmd},
    {"unmap", map_cmd},
    {"map!", map_cmd},
    {"unmap!", map_cmd},
    {"preserve", preserve_cmd},
    {"unpreserve", preserve_cmd},
    {"replyall", respond},
    {"replysender", respond},
    {"delete", delete_cmd},
    {"undelete", delete_cmd},
    {"mail", do_mail},
    {"echo", echo_cmd},
    {"lpr", lpr_cmd},
    {"alternates", alternates_cmd},
    {"edit", edit_cmd},
    {"flags", flags_cmd},
    {"pipe", pipe_cmd},
    {"eval", eval_cmd},
    {"undigest", undigest_cmd},
    {"history", history_cmd},
    {"await", await_cmd},
};

// Short forms sharing the real commands' handlers.
const std::vector<command_entry_t> ucb_cmd_table = {
    {"t", readmsg},
    {"n", readmsg},
    {"p", readmsg},
    {"+", readmsg},
    {"-", readmsg},
    {"P", readmsg},
    {"Print", readmsg},
    {"T", readmsg},
    {"Type", readmsg},
    {"x", quit_cmd},
    {"q", quit_cmd},
    {"xit", quit_cmd},
    {":a", headers_cmd},
    {":d", headers_cmd},
    {":r", headers_cmd},
    {":o", headers_cmd},
    {":u", headers_cmd},
    {":n", headers_cmd},
    {":s", headers_cmd},
    {":p", headers_cmd},
    {"z", headers_cmd},
    {"z-", headers_cmd},
    {"z+", headers_cmd},
    {"h", headers_cmd},
    {"H", headers_cmd},
    {"f", from_cmd},
    {"m", do_mail},
    {"alts", alternates_cmd},
    {"d", delete_cmd},
    {"dt", delete_cmd},
    {"dp", delete_cmd},
    {"u", delete_cmd},
    {"fo", folder_cmd},
    {"s", save_msg},
    {"co", save_msg},
    {"w", save_msg},
    {"pre", preserve_cmd},
    {"unpre", preserve_cmd},
    {"R", respond},
    {"r", respond},
    {"reply", respond},
    {"respond", respond},
    {"v", edit_cmd},
    {"e", edit_cmd},
};

// Commands "?" does not show.
const std::vector<command_entry_t> hidden_cmd_table = {
    {"debug", debug_cmd},
    {"open", open_cmd},
    {"stty", stty_cmd},
    {"setenv", setenv_cmd},
    {"unsetenv", unsetenv_cmd},
    {"printenv", printenv_cmd},
    {"Pipe", pipe_cmd},
};

// Scans one table from the top and compares the text of the names, so a prefix does not match:
// "fo" finds only its own row, not "folder". An empty name equals no row and gives nullptr.
command_handler find_in(const std::vector<command_entry_t>& table, const std::string& name) {
    for (const command_entry_t& e : table)
        if (name == e.name) return e.handler;
    // Null is the sign for find_command to go on to the next table.
    return nullptr;
}

}  // namespace

// run_words calls this before it tries a message list, so "-" alone runs readmsg although "-" can
// also begin a list. Several names share a handler, which has to look at argv[0] to tell them
// apart: quit_cmd updates the folder for "q" but not for "x". The tables are filled during static
// initialization, so no static initializer in another source file may call this.
command_handler find_command(const std::string& name) {
    // The list holds pointers, so no table is copied for a lookup. "Pipe" misses the first two
    // tables and is found in the third, while "pipe" stops at the first.
    for (const auto* table : {&cmd_table, &ucb_cmd_table, &hidden_cmd_table})
        if (command_handler h = find_in(*table, name)) return h;
    // An unknown name is no error yet: run_words goes on to message lists and, with "dos" set, to
    // outside programs.
    return nullptr;
}

// Hands out the table itself, not a copy. command_listing has room for 13 rows of 5 columns, 65
// names, so with more rows than that the last names in sorted order would not be shown.
const std::vector<command_entry_t>& real_commands() { return cmd_table; }
// expand_alias uses this for the note on an alias named like a short form. Names in
// hidden_cmd_table are in neither list, so an alias called "debug" gets no note.
const std::vector<command_entry_t>& ucb_commands() { return ucb_cmd_table; }

}  // namespace pelm
