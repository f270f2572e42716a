#include "folder/load.h"

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "base/base.h"
#include "folder/folder_state.h"
#include "folder/lock.h"
#include "folder/loose.h"
#include "folder/msg_access.h"
#include "platform/platform.h"
#include "text/text.h"

namespace pelm {
namespace {

// Large buffers keep a big folder to a few hundred system calls; nothing else of it is
// held in memory.
constexpr std::size_t IO_BUFFER = 256 * 1024;
// A load of more than this is copied into the working copy by a background copy.
constexpr std::int64_t MIRROR_FROM = static_cast<std::int64_t>(IO_BUFFER);
// The forwarding chain's lines are looked at through a shorter line.
constexpr std::size_t CHAIN_LINE = 255;

std::string_view without_line_end(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

// The word at i, up to a blank, a tab or the line end.
std::string_view word_at(std::string_view s, std::size_t i) {
    std::size_t e = i;
    while (e < s.size() && !is_blank(s[e]) && s[e] != '\n' && s[e] != '\r') ++e;
    return s.substr(i, e - i);
}

// Every date form has numbers; the date scan reads up to a NUL byte. Body lines that
// begin with "From " are common and seldom hold a digit: they skip the many scans a
// date that fits no form costs.
bool has_digit(std::string_view text) {
    for (char c : text) {
        if (c >= '0' && c <= '9') return true;
        if (c == '\0') return false;
    }
    return false;
}

std::optional<std::string> separator_date_at(std::string_view line, std::time_t now) {
    if (!starts_with(line, "From ")) return std::nullopt;
    std::size_t i = skip_blanks(line, 5);
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i >= line.size() || !has_digit(line.substr(i + 1))) return std::nullopt;
    // Body lines beginning with "From " are common; they must not warn about their dates.
    return parse_date(without_line_end(line.substr(i + 1)), core_state.glob_flags & ~WARNING, now);
}

// Whether the file's last byte ends a line (an empty or unreadable file counts as one).
bool ends_a_line(const std::string& path) {
    platform::file_t f = platform::open_stream(path, "r");
    if (!f || std::fseek(f.get(), -1, SEEK_END) != 0) return true;
    return std::fgetc(f.get()) == '\n';
}

// Appends to the working copy, keeping its end offset. Runs of pieces that lie next to
// each other in the reader's buffer go out as one write, straight to the file, so that
// what the file holds is always known exactly (boundary()).
// A large folder is mirrored instead: from the first piece on, a background copy takes
// the folder's bytes as they are into the working copy, for as long as what is put is
// the folder's text unchanged and in order; the first other text (a rewritten
// separator, a dropped line) ends the mirror at what it had matched, and writing goes on
// as above.
class copy_writer_t {
public:
    // f must be unbuffered.
    void open(std::FILE* f, std::int64_t pos) {
        f_ = f;
        pos_ = boundary_ = pos;
    }
    // The first piece put starts a mirror of folder, which copy_path names the working
    // copy of.
    void offer_mirror(std::FILE* folder, const std::string& copy_path) {
        mirror_folder_ = folder;
        mirror_path_ = copy_path;
    }
    // A piece of the reader's buffer, which the folder holds at offset src: it stays valid
    // until the reader calls flush_pending().
    bool put_piece(std::string_view s, std::int64_t src) {
        if (err_ != 0) return false;
        if (mirror_folder_ && !mirror_.running() && pending_.empty()) start_mirror(src);
        if (mirror_.running()) {
            if (src == mirror_end_) {
                mirror_end_ += static_cast<std::int64_t>(s.size());
                pos_ += static_cast<std::int64_t>(s.size());
                return true;
            }
            if (!end_mirror()) return false;
        }
        if (pending_.data() + pending_.size() == s.data()) {
            pending_ = std::string_view(pending_.data(), pending_.size() + s.size());
        } else {
            if (!flush_pending()) return false;
            pending_ = s;
        }
        pos_ += static_cast<std::int64_t>(s.size());
        return true;
    }
    // A copy of the folder's bytes at src: the mirror goes on over it when it has reached
    // src.
    bool put_source(std::string_view s, std::int64_t src) {
        if (err_ != 0) return false;
        if (mirror_folder_ && !mirror_.running() && pending_.empty()) start_mirror(src);
        if (!mirror_.running() || src != mirror_end_) return put(s);
        mirror_end_ += static_cast<std::int64_t>(s.size());
        pos_ += static_cast<std::int64_t>(s.size());
        return true;
    }
    // Any other text, written before anything that follows.
    bool put(std::string_view s) {
        if (!end_mirror() || !flush_pending()) return false;
        pos_ += static_cast<std::int64_t>(s.size());
        return write(s);
    }
    // Makes the working copy hold what the mirror matched, and only that; true when no
    // mirror runs.
    bool end_mirror() {
        mirror_folder_ = nullptr;
        if (!mirror_.running()) return err_ == 0;
        int err = mirror_.finish(mirror_end_ - mirror_start_);
        boundary_ += mirror_.copied();
        if (err == 0) return true;
        err_ = err;
        return false;
    }
    bool flush_pending() {
        if (err_ != 0) return false;
        std::string_view run = pending_;
        pending_ = {};
        return write(run);
    }
    int error() const { return err_; }
    std::int64_t pos() const { return pos_; }
    std::int64_t boundary() const { return boundary_; }

private:
    void start_mirror(std::int64_t src) {
        std::FILE* folder = mirror_folder_;
        mirror_folder_ = nullptr;  // tried once
        if (mirror_.start(folder, src, mirror_path_, boundary_) != 0) return;
        mirror_start_ = mirror_end_ = src;
    }
    bool write(std::string_view s) {
        std::size_t done = s.empty() ? 0 : std::fwrite(s.data(), 1, s.size(), f_);
        boundary_ += static_cast<std::int64_t>(done);
        if (done == s.size()) return true;
        err_ = errno ? errno : EIO;
        return false;
    }
    std::FILE* f_ = nullptr;
    std::string_view pending_;
    std::int64_t pos_ = 0;       // the end of what was put
    std::int64_t boundary_ = 0;  // the end of what the file holds
    int err_ = 0;
    std::FILE* mirror_folder_ = nullptr;  // a mirror may start from this folder
    std::string mirror_path_;
    platform::background_copy_t mirror_;
    std::int64_t mirror_start_ = 0, mirror_end_ = 0;  // the folder's bytes it matched
};

// Finds line ends in a buffer 64 bytes at a time: one mask of the LF positions per block,
// kept while the lines in it are taken, so that short lines cost a few instructions each
// instead of a library call.
class newline_finder_t {
public:
    // Bytes of buf at end and beyond are stale: never reported.
    newline_finder_t(const std::vector<char>& buf, std::size_t end) : buf_(buf), end_(end) {}

    // The first LF in [from, limit) (limit at most end): true and its index in *at; false
    // when there is none or the blocks cannot be read whole (the caller looks itself).
    bool find(std::size_t from, std::size_t limit, std::size_t* at) {
        for (std::size_t c = from & ~static_cast<std::size_t>(63); c < limit; c += 64) {
            if (c + 64 > buf_.size()) return false;
            std::uint64_t m = block_.in(buf_.data(), c, from, limit);
            if (m != 0) {
                *at = c + static_cast<std::size_t>(__builtin_ctzll(m));
                return *at < end_;
            }
        }
        return false;
    }

private:
    const std::vector<char>& buf_;
    const std::size_t end_;
    lf_block_t block_;
};

// The folder as pieces of at most one line. A piece that does not begin a line is the
// tail of a long line: it is copied and counted, but never read as a separator, a header
// or an empty line, so text inside a long line cannot split a message.
class folder_reader_t {
public:
    folder_reader_t(std::FILE* f, std::int64_t pos, copy_writer_t* writer)
        : f_(f), writer_(writer), buf_(IO_BUFFER), next_pos_(pos) {}

    bool next() {
        if (pushed_) {
            pushed_ = false;
            return true;
        }
        piece_pos_ = next_pos_;
        line_start_ = next_starts_;
        std::size_t n = piece_length();
        if (n == 0) return false;
        piece_ = std::string_view(buf_.data() + beg_, n);
        beg_ += n;
        next_pos_ += static_cast<std::int64_t>(n);
        next_starts_ = piece_.back() == '\n';
        return true;
    }
    // The piece just read comes again with the next call.
    void unread() { pushed_ = true; }
    // Takes, without refilling, the pieces that follow for as long as none can begin a
    // message: a line that begins with anything but 'F', or the tail of a long line. They
    // lie next to each other, so they come back as one run; *count tells how many pieces
    // it holds. Body text goes this way without a separator test for each line.
    std::string_view take_body_run(int* count) {
        *count = 0;
        if (pushed_) return {};
        std::size_t b = beg_, last = 0;
        bool starts = next_starts_, last_starts = next_starts_;
        newline_finder_t lines(buf_, end_);
        while (b < end_ && !(starts && buf_[b] == 'F')) {
            // A line that starts here and ends within one line's length, found by the
            // block scan; anything else (a long line, the buffer's end) the slow way.
            std::size_t q = 0;
            if (starts && lines.find(b, std::min(end_, b + MAXLINELEN), &q)) {
                last = q + 1 - b;
                last_starts = true;
                b = q + 1;
                ++*count;
                continue;
            }
            const char* at = buf_.data() + b;
            std::size_t avail = std::min(end_ - b, MAXLINELEN);
            const void* nl = std::memchr(at, '\n', avail);
            std::size_t n = avail;
            if (nl)
                n = static_cast<std::size_t>(static_cast<const char*>(nl) - at) + 1;
            else if (avail < MAXLINELEN && !eof_)
                break;  // the line goes on past the buffer: next() refills
            last = n;
            last_starts = starts;
            b += n;
            starts = nl != nullptr;
            ++*count;
        }
        if (*count == 0) return {};
        std::string_view run(buf_.data() + beg_, b - beg_);
        piece_ = std::string_view(buf_.data() + b - last, last);
        piece_pos_ = next_pos_ + static_cast<std::int64_t>(run.size() - last);
        line_start_ = last_starts;
        next_pos_ += static_cast<std::int64_t>(run.size());
        next_starts_ = starts;
        beg_ = b;
        return run;
    }
    // The piece after the current one when it begins a line, without taking it; empty
    // otherwise. Valid, like the current piece (which a refill here moves), until the
    // next call.
    std::string_view peek() {
        if (pushed_ || !next_starts_) return {};
        std::size_t n = piece_length(piece_.size());
        return std::string_view(buf_.data() + beg_, n);
    }
    // Reads up to the end of the line the current piece belongs to.
    void skip_line() {
        while (piece_.back() != '\n' && next()) {
        }
    }

    std::string_view piece() const { return piece_; }
    bool line_start() const { return line_start_; }
    std::int64_t piece_pos() const { return piece_pos_; }
    std::int64_t pos() const { return pushed_ ? piece_pos_ : next_pos_; }
    // The error that ended the reading early, 0 for none.
    int error() const { return err_; }
    // How often the buffer was moved: a piece taken before is valid while this stays.
    unsigned refills() const { return refills_; }

private:
    // Up to and including the next LF, at most one line's length. A refill keeps the last
    // `keep` bytes before the piece in the buffer.
    std::size_t piece_length(std::size_t keep = 0) {
        for (bool refilled = false;; refilled = true) {
            std::size_t avail = std::min(end_ - beg_, MAXLINELEN);
            const char* at = buf_.data() + beg_;
            if (const void* nl = std::memchr(at, '\n', avail))
                return static_cast<std::size_t>(static_cast<const char*>(nl) - at) + 1;
            if (avail == MAXLINELEN || eof_ || refilled) return avail;
            refill(keep);
        }
    }

    void refill(std::size_t keep) {
        // Pieces still waiting to be written live in the buffer about to be moved.
        if (writer_) writer_->flush_pending();
        ++refills_;
        std::size_t from = beg_ - keep;
        std::memmove(buf_.data(), buf_.data() + from, end_ - from);
        end_ -= from;
        beg_ = keep;
        if (keep > 0) piece_ = std::string_view(buf_.data(), keep);
        while (end_ < buf_.size()) {
            std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
            end_ += got;
            if (got == 0) {
                eof_ = true;
                if (std::ferror(f_)) err_ = errno ? errno : EIO;
                return;
            }
        }
    }

    std::FILE* f_;
    copy_writer_t* writer_;
    std::vector<char> buf_;
    std::size_t beg_ = 0, end_ = 0;  // the unread part of buf_
    bool eof_ = false;
    int err_ = 0;
    std::string_view piece_;
    std::int64_t piece_pos_ = 0;
    std::int64_t next_pos_;
    bool line_start_ = true;
    bool next_starts_ = true;  // folders are read from a line's start
    bool pushed_ = false;
    unsigned refills_ = 0;
};

// One run of load_folder.
class loader_t {
public:
    loader_t(int mode, msg_list_t* list, int index, bool loose)
        : mode_(mode), list_(list), index_(index), ro_((core_state.glob_flags & READ_ONLY) != 0),
          loose_(loose), now_(platform::now()) {}

    // The strict reading found no message in a first load or a merge of a file that is
    // not empty, and did not say that it is no folder: the loose reading comes next.
    bool refused() const { return refused_; }

    load_t run(const std::string& path) {
        path_ = path;
        locked_file_t folder = lock_fopen(path, "r");
        if (!folder) {
            sys_error("Unable to open " + path);
            return load_t::not_opened;
        }
        // The reader has its own buffer; fread goes straight into it.
        std::setvbuf(folder.get(), nullptr, _IONBF, 0);
        std::int64_t start = choose_start();
        if (loose_) start = loose_start(folder.get(), start);
        resume_pos_ = start;
        if (start > 0 && std::fseek(folder.get(), static_cast<long>(start), SEEK_SET) != 0) {
            sys_error("Unable to read " + path);
            return load_t::not_opened;
        }
        platform::file_t copy;
        if (!ro_) {
            // The reading stream goes only once the appending one is open: a load refused
            // here leaves every message readable.
            copy = platform::open_stream(core_state.tempfile_name, "a");
            if (!copy) {
                sys_error("Unable to open " + core_state.tempfile_name + " for appending");
                return load_t::not_opened;
            }
            (void)folder_state.tmpf.close();
            std::setvbuf(copy.get(), nullptr, _IONBF, 0);
            std::fseek(copy.get(), 0, SEEK_END);
            out_.open(copy.get(), std::ftell(copy.get()));
            copy_ends_line_ = out_.pos() == 0 || ends_a_line(core_state.tempfile_name);
            // A small load is not worth a thread.
            auto st = platform::stream_status(folder.get());
            if (mode_ != LOAD_REPLACE && st && st->size - start > MIRROR_FROM)
                out_.offer_mirror(folder.get(), core_state.tempfile_name);
        } else if (mode_ == LOAD_MERGE) {
            return load_t::not_opened;
        }
        folder_reader_t in(folder.get(), start, ro_ ? nullptr : &out_);
        read_folder(in);
        if (!ro_) finish_copy(copy);
        end_of_folder(path, in);
        // Read to its end under the lock, the folder is now what the table matches.
        if (mode_ == LOAD_APPEND && !failed_)
            if (auto st = platform::stream_status(folder.get())) note_folder_file(*st);
        (void)close_lock(folder);
        if (ro_) return failed_ ? load_t::failed : load_t::loaded;
        if (limit_hit_ && mode_ == LOAD_APPEND) {
            print("Using read-only mode.\n");
            core_state.glob_flags |= READ_ONLY;
            failed_ = false;
        } else if (incomplete_ && mode_ == LOAD_APPEND) {
            // Part of the folder is not in the table: writing it back would lose that part.
            print("Using read-only mode.\n");
            core_state.glob_flags |= READ_ONLY;
        }
        folder_state.tmpf = platform::open_own_stream(core_state.tempfile_name, "r");
        if (!folder_state.tmpf) {
            sys_error("Unable to open " + core_state.tempfile_name + " for reading");
            return load_t::not_opened;
        }
        return failed_ ? load_t::failed : load_t::loaded;
    }

private:
    // Where a loose reading begins: after a byte-order mark at the very start (kept for
    // the write-back), and whether the line before the start is an empty one.
    std::int64_t loose_start(std::FILE* f, std::int64_t start) {
        if (start == 0) {
            at_file_start_ = prev_empty_ = true;
            std::string head(BYTE_ORDER_MARK.size(), '\0');
            head.resize(std::fread(head.data(), 1, head.size(), f));
            if (mode_ != LOAD_REPLACE && head == BYTE_ORDER_MARK) {
                preamble_ = BYTE_ORDER_MARK;
                return static_cast<std::int64_t>(BYTE_ORDER_MARK.size());
            }
            std::rewind(f);
            return 0;
        }
        // New mail: a loose separator must follow an empty line here as anywhere else.
        std::int64_t from = std::max<std::int64_t>(0, start - 3);
        std::string t(static_cast<std::size_t>(start - from), '\0');
        std::size_t n = 0;
        if (std::fseek(f, static_cast<long>(from), SEEK_SET) == 0)
            n = std::fread(t.data(), 1, t.size(), f);
        t.resize(n);
        prev_empty_ = (t.size() >= 2 && t.substr(t.size() - 2) == "\n\n") || t == "\n\r\n" ||
                      (from == 0 && is_bare_line_end(t));
        return start;
    }

    std::int64_t choose_start() {
        cnt_ = first_ = folder_state.msg_cnt();
        was_empty_ = folder_state.msg_cnt() == 0;
        if (mode_ == LOAD_APPEND) return folder_state.msg[cnt_].m_offset;
        if (mode_ == LOAD_REPLACE) {
            cnt_ = index_;
            saved_ = folder_state.msg[index_];
        }
        return 0;
    }

    void read_folder(folder_reader_t& in) {
        while (in.next()) {
            any_line_ = true;
            bool after_empty = prev_empty_;
            std::optional<std::string> date;
            bool loose_only = false;
            if (in.line_start()) {
                date = separator_date_at(in.piece(), now_);
                if (!date && loose_ && (after_empty || (found_ == 0 && at_file_start_)) &&
                    loose_separator(in)) {
                    date = loose_separator_date(in.piece(), now_).value_or("");
                    loose_only = true;
                }
            }
            std::string_view line = in.piece();
            if (!take_line(in, line, date, loose_only)) return;
            if (loose_) prev_empty_ = in.line_start() && is_bare_line_end(in.piece());
        }
        if (in.error() != 0) read_failed(in.error());
    }

    // "From ", a sender word, the whole line, and a header line right after it.
    static bool loose_separator(folder_reader_t& in) {
        std::string_view line = in.piece();
        return line.back() == '\n' && has_loose_form(line) && begins_header_line(in.peek());
    }

    // One line (or piece): false when the load stops.
    bool take_line(folder_reader_t& in, std::string_view line,
                   const std::optional<std::string>& date, bool loose_only) {
        if (!date) return plain_line(in);
        if (mode_ == LOAD_REPLACE && found_ > 0) {
            // The edited text stays one message.
            ++lines_;
            return put(">") && put_piece(line, in.piece_pos());
        }
        return start_message(in, *date, loose_only);
    }

    // A line that is not a separator: body text, or what comes before the first message.
    bool plain_line(folder_reader_t& in) {
        if (found_ > 0) {
            ++lines_;
            if (!put_piece(in.piece(), in.piece_pos())) return false;
            int pieces = 0;
            std::string_view run = in.take_body_run(&pieces);
            if (pieces == 0) return true;
            lines_ += pieces;
            return put_piece(run, in.pos() - static_cast<std::int64_t>(run.size()));
        }
        if (loose_ && is_blanks_only(in.piece())) {
            if (mode_ != LOAD_REPLACE) preamble_ += in.piece();
            return true;
        }
        return in.piece()[0] == '\n';
    }

    bool start_message(folder_reader_t& in, const std::string& date, bool loose_only) {
        ++found_;
        failed_ = false;
        // At or past the mode's limit: a merge into a table already holding 499 messages
        // must stop as well, before the sentinel runs off the table.
        const int limit = folder_state.msg_limit;
        if (mode_ != LOAD_REPLACE && cnt_ >= limit - mode_) {
            stop_at_limit(in);
            return false;
        }
        if (sep_pos_.size() <= static_cast<std::size_t>(cnt_))
            sep_pos_.resize(std::max<std::size_t>(2 * sep_pos_.size(), cnt_ + 1), 0);
        sep_pos_[cnt_] = in.piece_pos();
        std::string_view sep = in.piece();
        const std::int64_t sep_src = in.piece_pos();
        std::string sep_copy(sep);
        std::optional<std::string> rewritten;
        unsigned refills = in.refills();
        std::int64_t offset = in.piece_pos();
        if (!ro_) {
            rewritten = forwarding_chain(in, date);
            // Merged into a folder that is read strictly, a loose separator would not be
            // one the next time the folder is read: the message gets a strict one.
            if (loose_only && mode_ == LOAD_MERGE && !folder_state.loose)
                rewritten = strict_separator(sep_copy, date);
            if (!end_copy_line()) return false;
            offset = out_.pos();
        }
        if (cnt_ > 0 && lines_ > 0) {
            message_t& prev = folder_state.msg[cnt_ - 1];
            prev.m_size = offset - prev.m_offset;
            prev.m_lines = lines_;
        }
        open_offset_ = offset;
        // An unchanged separator still in the reader's buffer joins the run being written.
        bool in_buffer = !rewritten && in.refills() == refills;
        if (!(in_buffer ? put_piece(sep, sep_src)
                         : rewritten ? put(*rewritten)
                                     : put_source(sep_copy, sep_src)))
            return false;
        message_t& m = folder_state.msg[cnt_];
        m.m_offset = offset;
        m.m_flags = UNREAD;
        m.m_size = 0;
        m.m_date_recv = date;
        m.m_date_sent.clear();
        lines_ = 1;
        read_header(in, m);
        settle_dates(m);
        if (failed_) return false;
        if (mode_ != LOAD_REPLACE) {
            if (list_) list_->set(cnt_);
            folder_state.msg.emplace_back();
            cnt_ = folder_state.msg_cnt();
            widen_msg_lists();
        }
        return true;
    }

    // The working copy may end inside a line (a folder or a merged one without a final
    // newline): a separator written there would join the message before on the next
    // write-back, so that message gets its line end first.
    bool end_copy_line() {
        if (copy_ends_line_) return true;
        copy_ends_line_ = true;
        const std::int64_t end = out_.pos();
        if (!put("\n")) return false;
        for (int k = 0; k < folder_state.msg_cnt(); ++k) {
            message_t& m = folder_state.msg[k];
            if (m.m_offset + m.m_size == end) ++m.m_size;
        }
        return true;
    }

    void stop_at_limit(folder_reader_t& in) {
        const int limit = folder_state.msg_limit;
        print("WARNING: exceeded " + std::to_string(limit - mode_) + " messages.\n");
        print("Not all messages have been loaded.\n");
        // The user who hits the limit is told what lifts it.
        print(limit > MAXMSGS ? "Set msg_limit higher, or to 0 for no limit.\n"
                              : "Set msg_limit to a larger number, or to 0 for no limit.\n");
        // The message before has no known length yet: it goes too, unless an earlier load
        // finished it.
        if (folder_state.msg_cnt() > first_) drop_last();
        failed_ = true;
        limit_hit_ = true;
        resume_pos_ = in.piece_pos();
    }

    void drop_last() {
        folder_state.msg.pop_back();
        if (list_) list_->reset(folder_state.msg_cnt());
        cnt_ = folder_state.msg_cnt();
    }

    // The ">From " lines right after a separator are dropped; their "remote from" hosts
    // and last sender make the path that the rewritten separator names.
    std::optional<std::string> forwarding_chain(folder_reader_t& in, const std::string& date) {
        std::string path;
        std::string sender;
        while (in.next()) {
            if (!in.line_start() || !starts_with(in.piece(), ">From ")) {
                in.unread();
                break;
            }
            std::string_view line = in.piece().substr(0, CHAIN_LINE);
            std::size_t remote = line.find("remote from ");
            if (remote != std::string_view::npos) {
                path += word_at(line, skip_blanks(line, remote + 12));
                path += '!';
                sender = std::string(word_at(line, skip_blanks(line, 6)));
            }
            in.skip_line();
        }
        if (path.empty()) return std::nullopt;
        auto bang = bang_form(sender);
        if (!bang) return std::nullopt;
        std::string line = "From " + path + *bang + " " + date_ctime(date);
        // A separator too long to be read back as one line would not be one next time.
        if (line.size() > MAXLINELEN) return std::nullopt;
        return line;
    }

    // "From ", the sender and the date in ctime form (the time of the merge when the line
    // has no date).
    std::string strict_separator(std::string_view line, const std::string& date) const {
        return pelm::strict_separator(line, date, now_);
    }

    void read_header(folder_reader_t& in, message_t& m) {
        bool status_seen = false;
        while (in.next()) {
            std::string_view line = in.piece();
            bool whole = in.line_start();
            if (whole && ends_header(line)) {
                in.unread();
                return;
            }
            ++lines_;
            if (!put_piece(line, in.piece_pos())) return;
            if (!whole) continue;
            if (starts_with(line, "Date:")) {
                auto d = parse_date(without_line_end(line.substr(5)),
                                    core_state.glob_flags, now_);
                m.m_date_sent = d ? *d : std::string();
            } else if (!status_seen && starts_with(line, "Status:")) {
                status_seen = true;
                apply_status(line.substr(7), m);
            }
        }
    }

    static void apply_status(std::string_view letters, message_t& m) {
        m.m_flags |= OLD;
        for (char c : letters) {
            if (c == '\n' || c == '\r') break;
            switch (c) {
            case ' ':
            case '\t':
            case 'O': break;
            case 'R': m.m_flags &= ~UNREAD; break;
            case 'N': m.m_flags = (m.m_flags | UNREAD) & ~OLD; break;
            case 'P': m.m_flags |= UNREAD; break;
            case 'S': m.m_flags |= SAVED; break;
            case 'f': m.m_flags |= FORWARD; break;
            case 'p': m.m_flags |= PRINTED; break;
            case 'r': m.m_flags |= REPLIED; break;
            default:
                if (core_state.glob_flags & WARNING)
                    print(std::string("unknown msg status flag: ") + c + "\n");
            }
        }
    }

    void settle_dates(message_t& m) {
        if (!m.m_date_sent.empty() && m.m_date_recv.empty()) {
            m.m_date_recv = m.m_date_sent;
        } else if (m.m_date_sent.empty() && !m.m_date_recv.empty()) {
            m.m_date_sent = m.m_date_recv;
        } else if (m.m_date_sent.empty()) {
            print("Message " + std::to_string(cnt_ + 1) + " has *no* date!?\n");
            m.m_date_recv = m.m_date_sent = NO_DATE;
        }
    }

    bool put(std::string_view s) {
        if (ro_) return true;
        if (out_.put(s)) return true;
        write_failed();
        return false;
    }

    bool put_source(std::string_view s, std::int64_t src) {
        if (ro_) return true;
        if (out_.put_source(s, src)) return true;
        write_failed();
        return false;
    }

    bool put_piece(std::string_view s, std::int64_t src) {
        if (ro_) return true;
        if (out_.put_piece(s, src)) return true;
        write_failed();
        return false;
    }

    void write_failed() {
        sys_error(core_state.tempfile_name, out_.error());
        abandon(out_.boundary());
    }

    // The message being read when the folder could not be read further is not whole.
    void read_failed(int err) {
        sys_error("Unable to read " + path_, err);
        abandon(open_offset_);
    }

    // Where message k ends; the message still being read has no end yet.
    std::int64_t end_of(int k) const {
        const auto& msg = folder_state.msg;
        if (k + 1 < folder_state.msg_cnt()) return msg[k + 1].m_offset;
        if (open_offset_ > msg[k].m_offset) return open_offset_;
        return std::numeric_limits<std::int64_t>::max();
    }

    // Stops the load: the messages not wholly within the first `good` bytes leave the
    // table, and reading would resume at the first of them.
    void abandon(std::int64_t good) {
        failed_ = true;
        incomplete_ = true;
        if (mode_ == LOAD_REPLACE) return;
        while (folder_state.msg_cnt() > first_ && end_of(folder_state.msg_cnt() - 1) > good)
            drop_last();
        if (found_ > 0 && static_cast<std::size_t>(folder_state.msg_cnt()) < sep_pos_.size())
            resume_pos_ = sep_pos_[static_cast<std::size_t>(folder_state.msg_cnt())];
    }

    void finish_copy(platform::file_t& copy) {
        if (!out_.end_mirror() && !incomplete_) write_failed();
        if (!incomplete_ && !out_.flush_pending()) write_failed();
        if (copy.close() != 0 && !incomplete_) {
            sys_error(core_state.tempfile_name);
            abandon(out_.boundary());
        }
    }

    void end_of_folder(const std::string& path, const folder_reader_t& in) {
        if (found_ > 0 && mode_ != LOAD_APPEND) core_state.glob_flags |= DO_UPDATE;
        if (!failed_ && found_ > 0) {
            message_t& last = folder_state.msg[mode_ == LOAD_REPLACE ? index_ : cnt_ - 1];
            last.m_size = (ro_ ? in.pos() : out_.pos()) - last.m_offset;
            last.m_lines = lines_;
        }
        if (failed_ && mode_ == LOAD_REPLACE) folder_state.msg[index_] = saved_;
        if (found_ == 0) {
            if (mode_ == LOAD_REPLACE)
                print("File not left in correct message format.\n");
            else if (any_line_ && (was_empty_ || mode_ == LOAD_MERGE) && !loose_)
                refused_ = true;
            else if (any_line_ && (was_empty_ || mode_ == LOAD_MERGE))
                print("\"" + path + "\" does not seem to be a folder\n");
            else if (!any_line_ && was_empty_)
                failed_ = false;
        }
        if (mode_ == LOAD_APPEND)
            folder_state.msg[folder_state.msg_cnt()].m_offset =
                limit_hit_ || incomplete_ ? resume_pos_ : in.pos();
        if (mode_ == LOAD_REPLACE) return;
        int added = folder_state.msg_cnt() - first_;
        folder_state.loose_loaded = loose_ && added > 0 ? added : -1;
        // The first load decides how the folder is read from now on.
        if (mode_ == LOAD_APPEND && was_empty_ && found_ > 0) {
            folder_state.loose = loose_;
            folder_state.preamble = loose_ ? preamble_ : std::string();
        }
    }

    const int mode_;
    msg_list_t* const list_;
    const int index_;
    const bool ro_;
    const bool loose_;           // the loose reading (folder/loose.h)
    const std::time_t now_;
    std::vector<std::int64_t> sep_pos_;  // folder offset of each new message's separator
    copy_writer_t out_;
    std::int64_t open_offset_ = 0;  // where the message being read begins
    message_t saved_;            // the record the replace mode restores on failure
    std::string path_;           // the folder being read
    int cnt_ = 0;                // the record being filled
    int first_ = 0;              // the first record of this load
    int found_ = 0;              // separators that started a message
    int lines_ = 0;              // lines of the message being read
    bool failed_ = true;         // nothing loaded yet
    bool was_empty_ = false;     // the table was empty before the load
    bool any_line_ = false;      // the folder had any line
    bool limit_hit_ = false;     // the table filled up
    bool incomplete_ = false;    // a read or write error cut the load short
    bool copy_ends_line_ = true; // the working copy's text ends with a line end
    bool refused_ = false;       // strictly read, not a folder: the loose reading is next
    bool prev_empty_ = false;    // the line before is an empty one
    bool at_file_start_ = false; // the reading began at the file's start
    std::string preamble_;       // what the loose reading passed over before the first message
    std::int64_t resume_pos_ = 0;  // where a stopped load would go on reading the folder
};

}  // namespace

std::optional<std::string> separator_date(std::string_view line) {
    return separator_date_at(line, platform::now());
}

load_t load_folder(const std::string& path, int mode, msg_list_t* list, int index) {
    // New mail and edits of a loosely read folder are read loosely; first loads and
    // merges strictly, and loosely when that reading refuses the file.
    bool loose = folder_state.loose && folder_state.msg_cnt() > 0 && mode != LOAD_MERGE;
    std::int64_t start = folder_state.msg[folder_state.msg_cnt()].m_offset;
    load_t result;
    {
        loader_t strict(mode, list, index, loose);
        result = strict.run(path);
        if (!strict.refused()) return result;
    }
    folder_state.msg[folder_state.msg_cnt()].m_offset = start;
    loader_t second(mode, list, index, true);
    return second.run(path);
}

}  // namespace pelm
