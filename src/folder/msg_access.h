// Reading message text from the working copy: the one way other subsystems reach a
// message's lines (apart from copy_msg). Both leave the working copy's stream positioned
// inside the message; callers stop reading after m_size bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

namespace platform {
class file_map_t;
}

// Whether a line (or the first piece of a long one) ends a message's header block: nothing
// but blanks and tabs before its CR or LF. The loader, header_field and the copier all
// end the block here, so that the Status line a write-back renews stays in the header.
bool ends_header(std::string_view line);

// Positions the working copy at message index n. With len > 0 also reads and returns its
// first line (at most len - 1 bytes, line end kept); with len 0 returns "". None when it
// cannot position: "fseek in %s (msg %d, folder=%s)" is reported and READ_ONLY set.
std::optional<std::string> msg_get(int n, std::size_t len);

// The value of header name (any case) of message index n: several headers of that name
// joined by ", ", folded lines joined by one blank, at most 510 bytes. None when the
// message has no such header or its value is empty.
std::optional<std::string> header_field(int n, std::string_view name);

// While one lives, header_field and whole_header_field read the header block of one
// message from the working copy once and answer further questions about the same message
// from memory: a summary asks for several headers. Nothing may change the working copy
// while one lives.
class header_block_scope_t {
public:
    header_block_scope_t();
    ~header_block_scope_t();
    header_block_scope_t(const header_block_scope_t&) = delete;
    header_block_scope_t& operator=(const header_block_scope_t&) = delete;
};

// While one lives (and a header_block_scope_t too), header blocks of a folder of more than
// 2,000 messages are read from a mapping of the working copy made once, instead of one
// read each: a listing of many summaries.
// Nothing may change the working copy while one lives.
class working_copy_map_t {
public:
    working_copy_map_t();
    ~working_copy_map_t();
    working_copy_map_t(const working_copy_map_t&) = delete;
    working_copy_map_t& operator=(const working_copy_map_t&) = delete;

private:
    std::unique_ptr<platform::file_map_t> map_;
};

// header_field without the length limit: the whole value, every piece of an overlong
// line included (for replies, which must not cut an address).
std::optional<std::string> whole_header_field(int n, std::string_view name);
// A header value of message index n as the terminal shows it (encoded words decoded, raw
// 8-bit text read in the charset its Content-Type declares; see text/header_text). The
// value itself while text services are off or it needs no decoding.
std::string shown_header_text(int n, std::string value);

}  // namespace pelm
