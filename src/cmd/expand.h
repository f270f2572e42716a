// Variable expansion of a command line: "~" words become paths and "$" references their
// values, up to the first unquoted ";". Reads the variable store, the program's state (the
// special variables) and the current message (format references); changes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// The expansion of mk_argv's expanding mode (text/tokenizer.h, through command_seam):
// the line with "~" words and "$" references expanded, the text after the first ";"
// outside quotes left as it is. The line comes back unchanged when nothing was expanded.
// None after printing why: a reference's message, "%s: %s\n" (the "~" word and the path
// expander's text), or "Expanded line too long.\n" when the expansions would carry the
// line past MAXLINELEN characters. Text taken from a message's headers or the folder's
// name is quoted so that every character of it reaches the words as an ordinary one,
// except that a backquote keeps a backslash before it.
std::optional<std::string> expand_line(const std::string& line);

// One "$" reference of a line.
struct var_ref_t {
    std::size_t at = 0;      // position of the "$" (input)
    std::string value;       // the reference's value (output)
    std::size_t resume = 0;  // where scanning goes on after the reference (output)
    bool from_outside = false;  // the value is a format's text or the folder's name (output)
};

// Evaluates the reference whose "$" is at ref->at: $name, ${name}, $?name (is it set:
// "1" or "0"), $$ (the process number), $%fmt and $[fmt] (a header summary format),
// $(fmt) (a prompt format), each with an optional :modifier (a word number, h, t, l, u).
// 1 with value and resume set; 0 after printing "Illegal variable name.\n",
// "%s: undefined variable\n" or "Unknown colon modifier :%c.\n".
[[nodiscard]] int varexp(std::string_view line, var_ref_t* ref);

// The value of a read-only special variable (iscurses, istool, hdrs_only, is_shell,
// is_sending, redirect, thisfolder, status, output, version), or none when name is not
// one. thisfolder is not special while no folder is open.
std::optional<std::string> special_var(std::string_view name);

}  // namespace pelm
