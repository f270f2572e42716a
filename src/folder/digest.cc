#include "folder/digest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "folder/file_open.h"
#include "folder/folder_cmd.h"
#include "folder/folder_list.h"
#include "folder/folder_state.h"
#include "folder/msg_access.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

// The output of undigest: the file, its name, and whether it was there before.
struct digest_out_t {
    platform::file_t file;
    std::string path;
    bool existed = false;
};

bool open_for_undigest(digest_out_t& out) {
    if (file_access(out.path, 2) == 0) {
        out.file = mask_fopen(out.path, "a");
        out.existed = true;
    } else {
        out.file = mask_fopen(out.path, "w");
    }
    return static_cast<bool>(out.file);
}

std::string undigest_directory() {
    if (file_access(".", 2) == 0) return ".";
    // The variables hold paths as typed: "~/mail" names the folder directory.
    for (const char* var : {"folder", "tmpdir"})
        if (auto v = get_var(var); v && !v->empty()) {
            path_result_t dir = getpath(*v, path_need_t::may_be_new);
            return dir.kind == path_kind_t::error ? *v : dir.path;
        }
    return platform::temp_dir();
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.';
}

// The leading name-like run of the digest's Subject, "re: " skipped. The sender wrote it,
// so a name beginning with "." (.profile, ..) or one of our init files is never used.
std::string subject_file_name(int n) {
    auto subject = header_field(n, "subject");
    if (!subject) return {};
    std::string_view s = *subject;
    if (s.size() >= 4 && (s[0] == 'r' || s[0] == 'R') && (s[1] == 'e' || s[1] == 'E') &&
        s[2] == ':' && s[3] == ' ')
        s.remove_prefix(4);
    std::size_t len = 0;
    while (len < s.size() && is_name_char(s[len])) ++len;
    if (len == 0 || s[0] == '.' || is_init_file_name(s.substr(0, len))) return {};
    return std::string(s.substr(0, len));
}

// The file named after the digest in dir, or a new dgXXXXXX there. The sender chose the
// name, so a file of that name is only ever made new: one that is there already (an init
// file, a folder, a symlink) is left alone and the articles go to a dgXXXXXX beside it.
bool open_named_after_digest(const std::string& dir, int first, digest_out_t& out) {
    out.existed = false;
    std::string name = subject_file_name(first);
    if (!name.empty()) {
        out.path = dir + "/" + name;
        out.file = platform::create_exclusive(out.path, "w");
        if (out.file || errno != EEXIST) return static_cast<bool>(out.file);
    }
    out.path = dir + "/dgXXXXXX";
    out.file = platform::make_temp(out.path, 0, "w");
    return static_cast<bool>(out.file);
}

std::optional<digest_out_t> open_digest_output(const std::string* word, int first) {
    digest_out_t out;
    if (word) {
        path_result_t p = getpath(*word, path_need_t::may_be_new);
        if (p.kind == path_kind_t::error) {
            print(*word + ": " + p.path + "\n");
            return std::nullopt;
        }
        if (p.kind == path_kind_t::directory) {
            print(p.path + ": is a directory\n");
            return std::nullopt;
        }
        out.path = p.path;
        if (open_for_undigest(out)) return out;
    } else {
        std::string dir = undigest_directory();
        if (open_named_after_digest(dir, first, out)) return out;
        const std::string last_resort = platform::temp_dir();
        if (dir != last_resort && open_named_after_digest(last_resort, first, out)) return out;
    }
    sys_error("can't create " + out.path);
    return std::nullopt;
}

// Splits every listed message into out; the messages written, or -1 on the first failure.
int split_all(const msg_list_t& selected, std::FILE* out, std::string_view separator) {
    int total = 0;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!selected.test(n)) continue;
        print("undigesting message " + std::to_string(n + 1) + "\n");
        int r = split_digest(n, out, separator);
        if (r <= 0) return -1;
        total += r;
    }
    return total;
}

// Merges the undigested file through the merge command, without its summaries.
int merge_undigested(const std::string& path, msg_list_t* merged) {
    flags_guard_t keep_pipe_bits(DO_PIPE | IS_PIPE);
    core_state.glob_flags &= ~(DO_PIPE | IS_PIPE);
    // The path goes over as one word: no expansion may change what it names.
    argv_t words{"merge", "-N", path};
    return merge_cmd(static_cast<int>(words.size()), words, merged);
}

}  // namespace

int undigest_cmd(int argc, argv_t& argv, msg_list_t* list) {
    bool merge = false;
    std::string separator = "--------";
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        char opt = argv[i].size() > 1 ? argv[i][1] : '\0';
        if (opt == 'm') {
            if (core_state.glob_flags & READ_ONLY) {
                print("Folder is read only.\n");
                return -1;
            }
            merge = true;
        } else if (opt == 'p') {
            if (++i >= argc) {
                print("Specify separator pattern with -p.\n");
                return -1;
            }
            separator = argv[i];
        } else {
            return cmd_help_for("undigest");
        }
    }
    msg_list_t selected;
    if (list && (core_state.glob_flags & IS_PIPE)) selected = *list;
    std::span<const std::string> rest(argv.data() + i, argv.size() - i);
    int used = get_msg_list(rest, &selected);
    if (used < 0) return -1;
    int first = -1;
    for (int n = 0; n < folder_state.msg_cnt() && first < 0; ++n)
        if (selected.test(n)) first = n;
    if (first < 0) {
        if (list) list->reset();
        return 0;
    }
    const std::string* word = static_cast<std::size_t>(used) < rest.size() ? &rest[used] : nullptr;
    auto out = open_digest_output(word, first);
    if (!out) return -1;
    int total = split_all(selected, out->file.get(), separator);
    if (out->file.close() != 0 && total >= 0) {
        sys_error(out->path);
        total = -1;
    }
    if (total < 0) {
        if (!out->existed) (void)platform::remove_file(out->path);
        return -1;
    }
    msg_list_t merged;
    if (merge) {
        (void)merge_undigested(out->path, &merged);
        (void)platform::remove_file(out->path);
        print("Merged in " + std::to_string(total) + " messages.\n");
    } else {
        print("Added " + std::to_string(total) + " messages to \"" + out->path + "\".\n");
    }
    if (list) *list = merged;
    return 0;
}

namespace {

// The bare address of an article's "From: " text; empty when there is none.
std::string article_author(std::string_view text) {
    std::string address;
    if (!get_name_n_addr(text, nullptr, &address)) return {};
    return address;
}

bool starts_with_end(std::string_view s) {
    return s.size() >= 3 && (s[0] | 0x20) == 'e' && (s[1] | 0x20) == 'n' && (s[2] | 0x20) == 'd';
}

bool empty_line(std::string_view s) { return !s.empty() && (s[0] == '\n' || s[0] == '\r'); }

// The digest's own date: the separator line after its sender word and the blanks after it.
std::string digest_date_of(std::string_view sep) {
    std::size_t i = 5;
    while (i < sep.size() && is_blank(sep[i])) ++i;
    while (i < sep.size() && !is_blank(sep[i])) ++i;
    if (i >= sep.size()) return "Xxx Xxx 00 00:00:00 0000\n";
    while (i < sep.size() && is_blank(sep[i])) ++i;
    return std::string(sep.substr(i));
}

std::string_view without_trailing_space(std::string_view s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One digest being split: the articles found between separator lines become messages of
// their own, each under a separator made from its From and Date headers.
class digest_splitter_t {
public:
    digest_splitter_t(int n, std::FILE* out, std::string_view separator)
        : n_(n), out_(out), separator_(separator), in_(folder_state.tmpf.get()),
          end_(folder_state.msg[n].m_offset + folder_state.msg[n].m_size) {}

    int run() {
        auto first = msg_get(n_, MAXMSGLINE);
        if (!first) {
            sys_error("Unable to find msg " + std::to_string(n_ + 1));
            return -1;
        }
        in_ = folder_state.tmpf.get();
        digest_sep_ = *first;
        digest_date_ = digest_date_of(digest_sep_);
        pos_ = folder_state.msg[n_].m_offset + static_cast<std::int64_t>(first->size());
        line_start_ = !first->empty() && first->back() == '\n';
        if (!write(digest_sep_)) return -1;
        // Ctrl-C only notes WAS_INTR here, so the split stops between lines and the
        // caller can remove what was half written.
        interrupt_note_guard_t note;
        int count = split();
        if (count == -1) {
            sys_error("cannot completely undigest");
        } else if (core_state.glob_flags & WAS_INTR) {
            count = -1;
        }
        core_state.glob_flags &= ~WAS_INTR;
        return count;
    }

private:
    enum class step_t { next, end_of_digest, failed };

    int split() {
        std::string line;
        for (;;) {
            note_interrupt();
            if (core_state.glob_flags & WAS_INTR) return 0;
            if (!read(line)) break;
            step_t s = take(line);
            if (s == step_t::failed) return -1;
            if (s == step_t::end_of_digest) break;
        }
        ++count_;
        if (article_start_ != 0 && article_start_ < end_) {
            if (!trailing_part()) return -1;
            ++count_;
        }
        return count_;
    }

    bool read(std::string& line) {
        if (pos_ >= end_) return false;
        std::size_t max = static_cast<std::size_t>(std::min<std::int64_t>(end_ - pos_, MAXLINELEN));
        if (!platform::read_line(in_, line, max)) return false;
        whole_ = line_start_;
        line_start_ = line.back() == '\n';
        pos_ += static_cast<std::int64_t>(line.size());
        return true;
    }

    bool seek(std::int64_t to) {
        if (std::fseek(in_, static_cast<long>(to), SEEK_SET) != 0) return false;
        pos_ = to;
        line_start_ = true;
        return true;
    }

    bool write(std::string_view s) { return std::fwrite(s.data(), 1, s.size(), out_) == s.size(); }

    step_t take(const std::string& line) {
        // The tail of a long line is text, never a separator or a header.
        if (!whole_) return article_start_ == 0 ? (write(line) ? step_t::next : step_t::failed)
                                                : step_t::next;
        if (empty_line(line) && state_ == 1) state_ = 0;
        if (starts_with(line, separator_)) return separator_line(line);
        if (article_start_ == 0) return write(line) ? step_t::next : step_t::failed;
        return article_line(line);
    }

    step_t separator_line(const std::string& line) {
        if (article_start_ != 0) {
            // The text since the last separator had no header: it joins the message being
            // written, and this separator is met again.
            if (core_state.glob_flags & WARNING)
                print("Article with no header? (added to article #" + std::to_string(count_) +
                      ")\n");
            if (!seek(article_start_) || !write(last_sep_)) return step_t::failed;
            article_start_ = 0;
            state_ = 0;
            return step_t::next;
        }
        last_sep_ = line;
        article_start_ = pos_;
        author_.clear();
        date_.clear();
        state_ = -1;
        return step_t::next;
    }

    step_t article_line(const std::string& line) {
        std::string_view p = line;
        if (!p.empty() && p[0] == '>') p.remove_prefix(1);
        while (!p.empty() && is_blank(p[0])) p.remove_prefix(1);
        if (empty_line(p)) {
            if (!author_.empty() || !date_.empty()) return header_complete();
            if (state_ == -1) article_start_ = pos_;
            return step_t::next;
        }
        if (state_ == -1) state_ = 1;
        if (state_ != 1) return step_t::next;
        if (starts_with(p, "From: ")) {
            author_ = std::string(without_trailing_space(article_author(p.substr(6))));
            cleaned_from_ = p.size() != line.size() ? std::string(p) : std::string();
        } else if (starts_with(line, "Date: ")) {
            auto d = parse_date(without_trailing_space(std::string_view(line).substr(6)),
                                core_state.glob_flags, platform::now());
            if (d) date_ = *d;
        } else if (starts_with_end(line) && author_.empty() && date_.empty()) {
            return step_t::end_of_digest;
        }
        return step_t::next;
    }

    // The article's lines are read again from its start and copied under a new separator.
    step_t header_complete() {
        if (!seek(article_start_)) return step_t::failed;
        ++count_;
        std::string sep = "From " + (author_.empty() ? std::string("unknown") : author_) + "  " +
                          (date_.empty() ? digest_date_ : date_ctime(date_));
        if (!write(sep)) return step_t::failed;
        if (!author_.empty() && !cleaned_from_.empty() && !write(cleaned_from_))
            return step_t::failed;
        article_start_ = 0;
        return step_t::next;
    }

    // What follows the last separator without a header of its own becomes a message with
    // the digest's own From, Date and Subject.
    bool trailing_part() {
        auto from = header_field(n_, "from");
        auto date = header_field(n_, "date");
        auto subject = header_field(n_, "subject");
        std::string head = digest_sep_;
        head += "From: " + (from ? *from : std::string("Pelm-Undigest (Real author unknown)")) + "\n";
        head += "Date: " + (date ? *date : std::string(without_trailing_space(digest_date_))) + "\n";
        head += "Subject: Trailing part of " + (subject ? *subject : std::string("Digest")) + "\n\n";
        if (!write(head) || !seek(article_start_)) return false;
        std::string line;
        while (read(line))
            if (!write(line)) return false;
        return !std::ferror(in_);
    }

    const int n_;
    std::FILE* const out_;
    const std::string_view separator_;
    std::FILE* in_;
    const std::int64_t end_;
    std::int64_t pos_ = 0;
    bool line_start_ = true;  // the next piece begins a line
    bool whole_ = true;       // the piece just read begins a line
    std::string digest_sep_;
    std::string digest_date_;
    std::string last_sep_;      // the separator line of the pending article
    std::int64_t article_start_ = 0;  // where the pending article begins, 0 for none
    int state_ = -1;            // -1 before an article's header, 1 in it, 0 after it
    std::string author_;
    std::string date_;
    std::string cleaned_from_;  // the article's From line without its quoting
    int count_ = 0;
};

}  // namespace

int split_digest(int n, std::FILE* out, std::string_view separator) {
    digest_splitter_t splitter(n, out, separator);
    return splitter.run();
}

}  // namespace pelm
