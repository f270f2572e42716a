// Any bytes as a folder, shown every way the program shows a message: header summaries,
// reply addresses, and copies under the copy flags (each input picks one combination
// besides the fixed copies, so mutation reaches them all). Nothing crashes,
// no copy into a healthy file fails, a summary stays within its line, a copy that keeps
// every header is the message byte for byte, and an indented copy indents every line.
// The first byte picks the settings the copies obey, the second the combination of copy
// flags tried besides the fixed ones; the rest is the folder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/core.h"
#include "folder/folder.h"
#include "fuzz_folder.h"
#include "send/send.h"
#include "settings/settings.h"
#include "view/view.h"

namespace {

using namespace pelm;

constexpr std::uint32_t COPY_FLAGS[] = {NO_HEADER, UPDATE_STATUS, INDENT,
                                        NO_IGNORE, TOP_ONLY,      FORWARD};
constexpr int COPIED_MESSAGES = 8;

// Every directive of the summary format, with widths, precisions and a header by name.
constexpr const char* EVERY_DIRECTIVE =
    "%f|%-12.5n|%.8a|%10t|%s|%d|%D %W %M %N %T %Y %y %Z|%l/%c|%i|%?x-mailer?|%%|%q\\t\\n%25f";

void choose_settings(std::uint8_t knob) {
    settings_state = {};
    if (knob & 0x01) (void)set_var("squeeze", "");
    if (knob & 0x02) (void)set_var("show_hdrs", "from,subject:to");
    if (knob & 0x04) settings_state.ignore_list.push_back({"received", ""});
    if (knob & 0x08) (void)set_var("indent_str", "|\t");
    if (knob & 0x10) (void)set_var("toplines", "3");
    if (knob & 0x20) (void)set_var("alwaysignore", "");
    if (knob & 0x40) {
        (void)set_var("pre_indent_str", "On %d, %f wrote:");
        (void)set_var("post_indent_str", "-- %n");
    }
    if (knob & 0x80) {
        (void)set_var("reply_to_hdr", "sender reply-to");
        (void)set_var("metoo", "");
        core_state.glob_flags |= DATE_RECV;
    }
}

// One scratch file for every copy: what a copy wrote is read back up to where it ended.
std::string copy_of(int n, std::uint32_t flags) {
    static std::FILE* const out = std::tmpfile();
    if (!out) std::abort();
    std::rewind(out);
    if (copy_msg(n, out, flags) < 0) __builtin_trap();
    long end = std::ftell(out);
    if (end < 0) std::abort();
    std::string text(static_cast<std::size_t>(end), '\0');
    std::rewind(out);
    if (std::fread(text.data(), 1, text.size(), out) != text.size()) std::abort();
    return text;
}

bool every_line_starts_with(const std::string& text, const std::string& prefix) {
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, prefix.size(), prefix) != 0) return false;
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return true;
}

std::uint32_t copy_flags(std::uint8_t combo) {
    std::uint32_t flags = 0;
    for (std::size_t bit = 0; bit < std::size(COPY_FLAGS); ++bit)
        if (combo & (1u << bit)) flags |= COPY_FLAGS[bit];
    return flags;
}

// The fixed copies are the two whose result is known and the write-back's.
void copy_every_way(int n, const std::string& folder_text, std::uint8_t knob,
                    std::uint8_t combo) {
    const message_t& m = folder_state.msg[n];
    const std::uint32_t modes[] = {NO_IGNORE, INDENT, UPDATE_STATUS, copy_flags(combo)};
    for (std::uint32_t flags : modes) {
        std::string text = copy_of(n, flags);
        if (flags == NO_IGNORE && !(knob & 0x20) &&
            text != folder_text.substr(static_cast<std::size_t>(m.m_offset),
                                       static_cast<std::size_t>(m.m_size)))
            __builtin_trap();
        // The fresh Status line and the pre and post lines are the copy's own, unindented.
        if (flags == INDENT && !(knob & 0x40) &&
            !every_line_starts_with(text, (knob & 0x08) ? "|\t" : "> "))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view folder(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (!fuzz::load_bytes(folder)) return 0;
    core_state.login_name = "user";
    choose_settings(data[0]);
    const std::string text = fuzz::slurp(fuzz::working_copy());
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        folder_state.current_msg = n;
        if (hdr_line(n).size() > SUMMARY_MAX) __builtin_trap();
        if (format_hdr(n, EVERY_DIRECTIVE, 1).size() > SUMMARY_MAX) __builtin_trap();
        (void)reply_to(n, false);
        (void)reply_to(n, true);
        (void)cc_to(n);
        (void)subject_to(n);
        if (n < COPIED_MESSAGES) copy_every_way(n, text, data[0], data[1]);
    }
    return 0;
}
