// The header questions at the console and the header block of an outgoing letter: for
// editing inside the letter file, generated from the header buffers, or read back from
// an edited letter, filtered and completed. Output 0 is the transport, the others are
// record outputs; some lines go to record outputs only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// Prints prompt and returns the header value: current (shown) when not interactive, else
// a line typed with current offered for editing; "" at the end of input, which also sets
// *input_ended when given.
std::string set_header(std::string_view prompt, std::string_view current, bool interactive,
                       bool* input_ended = nullptr);

// Writes the header block. letter null: the editing form into the letter file (1, or -1
// when the -h file could not be copied). Otherwise the generated form (EDIT_HDRS clear)
// or the edited form read from letter, to every non-null output; returns the letter
// position where the body starts.
long write_headers(std::FILE* letter, const std::vector<std::FILE*>& outputs,
                   std::uint32_t send_flags, std::uint32_t send_flags2);

// The From line of the user: the my_hdr "From:" entry (unless no_hdrs), else the login
// line; prefix is "Resent-" or "". Ends with LF.
std::string from_line(std::string_view prefix);

}  // namespace pelm
