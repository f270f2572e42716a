// The loose reading of a folder: the second reading for files the separator rule refuses
// (list archives in the "From alice at example.com  DATE" form, patch series whose
// separators have no date, files that begin with blank lines or a byte-order mark).
//
// In a loosely read folder a line starts a message when it is a separator by the strict
// rule, wherever it stands, or when it has the loose form ("From " and a sender word),
// stands at the start of the file or directly after an empty line, and is directly
// followed by a header line. So a body line "From x" after an empty line and before a
// line "Name: ..." starts a message there, on every reading of the file.
//
// Also: how a loosely read folder is written back so that the next reading finds the same
// messages, and the folder test of the save command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A line of LF or CR LF alone.
bool is_bare_line_end(std::string_view line);

// A line (or the piece of one) of blanks and tabs only, up to its LF or CR LF: passed over
// before the first message of a loosely read folder.
bool is_blanks_only(std::string_view line);

// A header line: a name of printable characters without blanks, then ':'.
bool begins_header_line(std::string_view line);

// "From ", then after blanks a sender word: the form of a loose separator line.
bool has_loose_form(std::string_view line);

// The sender of the list-archive form "From alice at example.com  DATE", the host joined
// to it: alice@example.com. None for any other line.
std::optional<std::string> list_archive_sender(std::string_view line);

// The date value of a loose separator line: a date after the sender word, or after the
// host of the list-archive form. None when there is none. Prints no date-format warning.
std::optional<std::string> loose_separator_date(std::string_view line, std::time_t now);

// Whether the stream, read from its start, begins like a loosely read folder: after what
// that reading passes over, a strict separator, or a line of the loose form followed by
// a header line.
bool loose_folder_start(std::FILE* f);

// Before message index n of a loosely read folder is appended through out to the folder
// file at path, when its separator has only the loose form: if that file is read by the
// separator rule, which would take such a message for part of the one before, STRICT_FROM
// is added to *flags; otherwise, when the file neither is empty nor ends with an empty
// line, one is written (after a line end when the file ends inside a line), so that the
// next reading of that file finds the message. False on a write error.
bool keep_loose_apart(int n, std::FILE* out, const std::string& path, std::uint32_t* flags);

// "From ", the sender of the separator line and the date value in ctime form (now when
// the date is empty or unknown), ending in LF: the strict form of a loose separator. The line itself when that would be too long to read back as one.
std::string strict_separator(std::string_view line, const std::string& date, std::time_t now);

// The separator line of message index n as it goes out with STRICT_FROM: line itself when
// it is already a strict separator, else its strict form with the message's date.
std::string strict_separator_of(int n, std::string_view line);

// The write-back of a folder. For a strictly read folder it adds nothing. For a loosely
// read one it writes what came before the first message first, and puts an empty line
// before a message whose separator has only the loose form when the message written
// before it does not end with one (it did in the file; a deletion or a sort can change
// what comes before). When the first message written has a strict separator and a later
// one has only the loose form, the file would be read strictly next time and that message
// would run on inside the one before: a line of one blank goes first, which the strict
// reading refuses and the loose one passes over.
class loose_layout_t {
public:
    // kept(i): whether message index i is written to the folder.
    explicit loose_layout_t(const std::function<bool(int)>& kept);
    // Before the first message; false on a write error.
    bool begin(std::FILE* out);
    // Before message index i is written to the folder; false on a write error.
    bool before(int i, std::FILE* out);

private:
    bool active_ = false;
    bool marker_ = false;          // the blank line goes first
    bool at_start_ = true;         // no message written yet
};

}  // namespace pelm
