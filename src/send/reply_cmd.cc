#include "send/reply_cmd.h"

#include <span>

#include "base/base.h"
#include "folder/folder.h"
#include "folder/reply_to.h"
#include "send/compose.h"
#include "send/letter.h"
#include "send/route.h"
#include "settings/settings.h"
#include "text/text.h"
#include "view/view.h"

namespace pelm {
namespace {

// The fixed prefix of a summary line: number, marks and a blank.
constexpr std::size_t SUMMARY_PREFIX = 9;

// list + ", " + more, or none when that would pass a header buffer's room.
std::optional<std::string> joined(const std::string& list, const std::string& more) {
    std::string out = list;
    if (!out.empty() && !more.empty()) out += ", ";
    out += more;
    // A list of 505 characters plus 5 more makes 512 with the separator, one over the limit of
    // 511, so none is returned and the caller's list is untouched.
    if (out.size() > HEADER_BUF) return std::nullopt;
    return out;
}

// The answered message's References and its Message-ID, so that other programs can
// thread the reply; "" when it has neither.
std::string references_of(int n) {
    std::string refs = header_field(n, "references").value_or("");
    if (auto id = header_field(n, "message-id")) refs += (refs.empty() ? "" : " ") + *id;
    return refs;
}

}  // namespace

void gather_reply(const msg_list_t& list, bool all, const std::optional<std::string>& route) {
    std::string& to = send_state.to_list;
    std::string& cc = send_state.cc_list;
    auto exceeded = [](int n) {
        print("# recipients exceeded at msg " + std::to_string(n + 1) + "\n");
    };
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list.test(static_cast<std::size_t>(n))) continue;
        bool cut = false;
        // Names as the reader saw them; sending encodes them again.
        auto more = joined(to, shown_address_list(reply_to(n, all, &cut)));
        if (!more) {
            exceeded(n);
            break;
        }
        to = *more;
        if (all) {
            if (auto c = cc_to(n)) {
                if (auto with_cc = joined(cc, *c))
                    cc = *with_cc;
                else
                    print("# Cc's exceeded at msg " + std::to_string(n + 1) + "\n");
            }
        }
        rm_redundant_addrs(&to, &cc);
        // The message's own recipients did not all fit: what did stays, nothing more comes.
        if (cut) {
            exceeded(n);
            break;
        }
    }
    while (!cc.empty() && (cc.back() == ' ' || cc.back() == '\t' || cc.back() == ','))
        cc.pop_back();
    std::optional<std::string> via = route ? route : get_var("auto_route");
    if (via) route_addresses(&to, &cc, via);
    auto format = get_var("in_reply_to");
    if (format && folder_state.current_msg >= 0) {
        std::string line = format_hdr(folder_state.current_msg, *format, 0);
        send_state.in_reply_to_buf = line.size() > SUMMARY_PREFIX ? line.substr(SUMMARY_PREFIX) : "";
        limit_text(&send_state.in_reply_to_buf, IN_REPLY_TO_BUF);
        // Under the C locale letters keep exactly the headers they always had.
        if (text_on()) send_state.references_buf = references_of(folder_state.current_msg);
    }
}

int respond(int argc, argv_t& argv, msg_list_t* list) {
    if (argv.empty()) return -1;
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("respond");
    int before = folder_state.current_msg;
    msg_list_t own;
    if (!list) list = &own;
    std::span<const std::string> words = std::span<const std::string>(argv).subspan(1);
    int used = get_msg_list(words, list);
    if (used < 0) return -1;
    const msg_list_t kept = *list;

    std::string name = argv[0];
    if (name == "replyall") name[0] = 'R';
    argv_t mail_argv{name};
    mail_argv.insert(mail_argv.end(), argv.begin() + 1 + used, argv.end());

    int first = -1;
    for (int n = 0; n < folder_state.msg_cnt() && first < 0; ++n)
        if (list->test(static_cast<std::size_t>(n))) first = n;
    if (first < 0) {
        set_current_msg(before);
        return -1;
    }
    set_current_msg(first);
    if (do_mail(static_cast<int>(mail_argv.size()), mail_argv, list) < 0) return -1;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!kept.test(static_cast<std::size_t>(n))) continue;
        (void)set_msg_flags(n, REPLIED);
    }
    core_state.glob_flags |= DO_UPDATE;
    *list = kept;
    return 0;
}

}  // namespace pelm
