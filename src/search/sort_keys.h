// Sort's keys: the key letters read from the command's words, and the comparison of two
// messages key by key. Pure: what a key reads of a message comes from a sort_source_t.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelm {

// Key letters stored at most, before the default key is appended.
inline constexpr std::size_t MAX_SORT_KEYS = 15;

// One sort's keys: letters S (status), d (date), a (author), s (subject without its reply
// prefix), R (subject as written), l (length), each reversed by an "r" before it.
struct sort_spec_t {
    std::string sort_keys;     // at most MAX_SORT_KEYS letters and the appended "S"
    bool ignore_case = false;  // "i": author and subjects compare without letter case
};

// Reads the argument words (after the command name). "-" is taken as "r", a letter equal
// to the one stored just before it is stored once, and "S" is appended when nothing was
// stored or the last letter is "r". None when a word holds any other character.
std::optional<sort_spec_t> read_sort_keys(std::span<const std::string> words);

// -1, 0 or 1: the status order of two m_flags words (not deleted, new, unread, preserved,
// replied, saved, printed, forwarded come first, in that order of importance). Other bits
// play no part.
int compare_status(std::uint32_t a, std::uint32_t b);

// The subject key: the reply form of the subject ("Re: " added unless it begins with
// "Re:" in any case) without its first four characters and the white space after them.
// "" for a message without a Subject header.
std::string subject_key(const std::optional<std::string>& subject);

// -1, 0 or 1 by bytes (as unsigned), or ignoring the case of ASCII letters.
int compare_texts(std::string_view a, std::string_view b, bool ignore_case);

// The seconds at the front of a date value.
long long date_seconds(std::string_view value);

// What the keys read of the message with a given index.
struct sort_source_t {
    std::function<std::uint32_t(int)> flags;
    std::function<long long(int)> date;     // seconds of the date value the sort uses
    std::function<long long(int)> size;     // bytes
    std::function<std::string(int)> author;
    std::function<std::string(int)> subject;      // the subject key
    std::function<std::string(int)> raw_subject;  // the Subject as written, "" if none
};

// -1, 0 or 1: messages a and b compared on each key in turn, a tie going on to the next.
int compare_messages(int a, int b, const sort_spec_t& spec, const sort_source_t& source);

}  // namespace pelm
