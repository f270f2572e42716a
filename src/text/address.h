// Address lists as text: taking the first address of a list apart, walking a list address by
// address, and rewriting it (normalised, reduced to bare addresses, folded, without repeats
// or without the user's own addresses). Pure: who the user is
// comes in as an argument; the only output is the malformed-address warnings (and the
// debug trace of from_line_to_address), through the reporter.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// The user's own addresses, as take_me_off matches them.
struct own_addresses_t {
    std::string_view login_name;              // the login name
    std::span<const std::string> alternates;  // alternates, stored reversed ("*" = login)
    std::span<const std::string> own_hosts;   // the hostname words
};

// Parses the first address of text. name and address (when given) are emptied first and
// receive the personal name and the bare address. Returns the offset just after the first
// address (callers skip commas and white space from there), or none for an empty text or
// after printing "Warning! Malformed address: \"%s\"\n" or "Warning! Malformed name:
// \"%s\"\n".
[[nodiscard]] std::optional<std::size_t> get_name_n_addr(std::string_view text,
                                                         std::string* name,
                                                         std::string* address);

// One address of a list.
struct address_t {
    std::string text;     // as written, names and comments included, no trailing blanks
    std::string name;     // personal name, may be empty
    std::string address;  // bare address
};

// The addresses of list in order. A malformed address stops the walk (its warning is
// printed); *rest (when given) receives the offset where the unparsed part begins, or
// list.size() when every address was taken.
std::vector<address_t> split_addresses(std::string_view list, std::size_t* rest = nullptr);

// The texts of the addresses joined with ", ".
std::string join_addresses(const std::vector<address_t>& addresses);

// Rewrites the list as its addresses' texts joined with ", ". Stops at a malformed address
// (what came before stays). A long list is kept whole: the one limit on its length is
// checked when the letter is sent (alias_to_address), so nothing is cut unseen.
void fix_up_addr(std::string* list);

// Rewrites the list as its bare addresses joined with ", " (for matching and for the
// transport's arguments); a name without an address contributes nothing. 0, or -1 when a malformed address stopped the walk: its warning
// is printed and the list holds the bare addresses before it.
[[nodiscard]] int strip_to_addresses(std::string* list);

// The bare addresses of the list, one element each: the transport takes each as one
// argument of its own, so no command interpreter ever sees an address (empty ones are
// left out). None when an address is malformed (its warning is printed).
[[nodiscard]] std::optional<std::vector<std::string>> bare_addresses(std::string_view list);

// Folds the list for a header: ", " between addresses, and LF and a tab before an address
// once the line (plus 8 for the tab) would reach width. Addresses keep their text; a
// malformed address and what follows it are kept as they were, unfolded.
void wrap_addr_list(std::string* list, std::size_t width);

// Drops every address whose bang form equals (ignoring case) that of an earlier address:
// repeats within to, within cc, and cc entries already in to. At most 256 addresses are
// remembered; later ones are never taken as repeats. The others keep their text; both
// lists are rebuilt with ", ". A malformed address and what follows it are kept.
void rm_redundant_addrs(std::string* to, std::string* cc);

// Removes from the list every address of the user: the login name itself, an address whose
// bang path ends at a "!" boundary with an alternate, or the login name at an own host.
// The others keep their text; the list is rebuilt with ", ". A malformed address and what
// follows it are kept as they were.
void take_me_off(std::string* list, const own_addresses_t& me);

// The plain address of a "From " line's sender or of one address in route or angle form:
// "<a@b>" gives a@b, "@relay:user" gives user@relay, "@r1,@r2:u@h" gives u@h. *out
// receives it; returns the offset just after the address in text, or none when text is
// empty or malformed (unterminated quote, "<" without ">", a route without ":"). With
// debug above 1 prints "Converting \"%s\" to \"%s\"\n".
[[nodiscard]] std::optional<std::size_t> from_line_to_address(std::string_view text,
                                                              std::string* out,
                                                              int debug = 0);

}  // namespace pelm
