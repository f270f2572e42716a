#include "view/shown.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "base/base.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr const char* LAST_RESORT_DIR = "c:/tmp";

std::optional<std::string> stored_text(int n) {
    if (!msg_get(n, 0)) return std::nullopt;
    std::string text(static_cast<std::size_t>(std::max<std::int64_t>(folder_state.msg[n].m_size, 0)), '\0');
    std::size_t got = std::fread(text.data(), 1, text.size(), folder_state.tmpf.get());
    text.resize(got);
    return text;
}

bool is_empty_line(std::string_view text, std::size_t at) {
    return at < text.size() && (text[at] == '\n' || text[at] == '\r');
}

bool starts_with_ci(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::size_t next_line(std::string_view text, std::size_t at) {
    std::size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

// The HTML rendered by the user's filter command, which reads it from a private temp
// file; none when the filter could not be run (the HTML is then shown as it stands).
std::optional<std::string> filtered(const std::string& filter, const std::string& html) {
    std::string dir = LAST_RESORT_DIR;
    if (auto v = get_var("tmpdir"); v && !v->empty()) dir = *v;
    else if (auto home = get_var("home"); home && !home->empty()) dir = *home;
    std::string path = dir + "\\h_XXXXXX";
    platform::file_t file = platform::make_temp(path, 0, "w");
    if (!file) return std::nullopt;
    bool written = std::fwrite(html.data(), 1, html.size(), file.get()) == html.size() &&
                   file.close() == 0;
    std::optional<std::string> out;
    if (written) {
        pipe_t pipe(open_pipe(filter + " < " + platform::sh_host_path(path), "r"));
        if (pipe) {
            out.emplace();
            std::string buf(4096, '\0');
            std::size_t got;
            while ((got = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
                out->append(buf.data(), got);
            (void)pipe.close();
        }
    }
    (void)platform::remove_file(path);
    return out;
}

std::string body_text(const shown_message_t& shown) {
    std::optional<std::string> filter = get_var("html_filter");
    std::string body;
    for (const shown_piece_t& piece : shown.body) {
        std::optional<std::string> rendered;
        if (piece.html && filter && !filter->empty()) rendered = filtered(*filter, piece.text);
        body += rendered ? *rendered : piece.text;
        if (!body.empty() && body.back() != '\n') body += '\n';
    }
    // The empty lines that end the last part belong to the folder's layout, which the
    // caller restores.
    while (body.size() >= 2 && body.ends_with("\n\n")) body.pop_back();
    return body;
}

}  // namespace

bool shown_differs(int n) {
    if (!text_on() || is_set("no_mime") || !msg_get(n, 0)) return false;
    std::FILE* f = folder_state.tmpf.get();
    std::int64_t left = folder_state.msg[n].m_size;
    std::string line;
    bool first = true;
    while (left > 0 && platform::read_line(f, line, MAXLINELEN)) {
        left -= static_cast<std::int64_t>(line.size());
        if (first) {
            first = false;  // the separator line is shown as stored
            continue;
        }
        if (is_empty_line(line, 0)) break;
        if (header_needs_decoding(line) || starts_with_ci(line, "content-type:") ||
            starts_with_ci(line, "content-transfer-encoding:"))
            return true;
    }
    return false;
}

std::optional<std::string> shown_text(int n) {
    if (!text_on() || is_set("no_mime")) return std::nullopt;
    std::optional<std::string> stored = stored_text(n);
    if (!stored) return std::nullopt;
    std::string_view text = *stored;
    // The separator line, then the header block up to the empty line that ends it.
    std::size_t headers_at = next_line(text, 0);
    std::size_t end = headers_at;
    while (end < text.size() && !is_empty_line(text, end)) end = next_line(text, end);
    std::size_t body_at = next_line(text, end);
    shown_message_t shown =
        shown_message(text.substr(headers_at, end - headers_at), text.substr(std::min(body_at, text.size())));
    // Nothing to decode: the copy reads the stored bytes as it always did.
    if (!shown.mime && shown.headers == text.substr(headers_at, end - headers_at))
        return std::nullopt;
    std::string out(text.substr(0, headers_at));
    out += shown.headers;
    out += text.substr(end, body_at - std::min(end, body_at));
    if (!shown.mime) {
        out += text.substr(std::min(body_at, text.size()));
        return out;
    }
    out += body_text(shown);
    // The empty line that parts it from the next message stays, as in the stored text.
    if (text.ends_with("\n\n") || text.ends_with("\n\r\n")) out += '\n';
    return out;
}

}  // namespace pelm
