// The message as the reader sees it, for display and quoting: headers with encoded words
// decoded and a MIME body decoded part by part (text/mime_body), HTML through the command
// in html_filter. Reads the working copy; changes no byte of it and no message record.
#pragma once

#include <optional>
#include <string>

namespace pelm {

// The text of message index n as shown (the separator line, the header block, the empty
// line after it and the body), or none when it is to be copied as stored: text services
// off, the variable no_mime set, nothing in it to decode, or it could not be read.
std::optional<std::string> shown_text(int n);

// Whether message index n may read differently as shown: text services on, no_mime unset,
// and its header block declares a Content-Type or transfer encoding or holds encoded
// words or 8-bit text. Reads only the header block, so plain messages pay little.
bool shown_differs(int n);

}  // namespace pelm
