// deliver: a small local delivery agent for trying pelm out without a mail server.
// It is started like any transport, the addresses as arguments and the letter on standard
// input, and appends the letter to the spool file of each local recipient the way a
// delivery agent does: under the spool's NAME.lock dot-lock and an fcntl lock on the
// file, after a "From " line, with lines beginning "From " quoted as ">From ". Letters
// for any other address are kept in an outbox folder instead of being sent anywhere.
//
// usage: deliver [-d spooldir] [-o outbox] [-l login]... [--] address...
//   -d  the spool directory (default /var/mail)
//   -o  the folder that keeps letters for addresses that are not local
//   -l  a local login (repeatable); an address is local when it is such a login, alone
//       or followed by @localhost or @ this host's name
// Exit status: 0 delivered everywhere, 64 usage, 67 a recipient with nowhere to go,
// 74 a write failed, 75 a lock could not be had in time (the sysexits codes that
// transports report).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int EX_OK = 0, EX_USAGE = 64, EX_NOUSER = 67, EX_IOERR = 74, EX_TEMPFAIL = 75;
constexpr int LOCK_TRIES = 1200;             // at LOCK_PAUSE each: two minutes
constexpr useconds_t LOCK_PAUSE = 100000;    // microseconds between tries
constexpr std::time_t STALE_DOT_LOCK = 300;  // a dot-lock this old is left behind by a crash
constexpr std::size_t WRITE_PIECE = 8192;

struct options_t {
    std::string spool_dir = "/var/mail";
    std::string outbox;
    std::vector<std::string> locals;
    std::vector<std::string> addresses;
};

void complain(const std::string& text) { std::fprintf(stderr, "deliver: %s\n", text.c_str()); }

bool parse_args(int argc, char** argv, options_t* o) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.empty() || a[0] != '-') break;
        if ((a == "-d" || a == "-o" || a == "-l") && i + 1 < argc) {
            std::string value = argv[++i];
            if (a == "-d") o->spool_dir = value;
            if (a == "-o") o->outbox = value;
            if (a == "-l") o->locals.push_back(value);
            continue;
        }
        return false;
    }
    for (; i < argc; ++i) o->addresses.emplace_back(argv[i]);
    return !o->addresses.empty();
}

std::string host_name() {
    std::vector<char> buf(256, '\0');
    if (gethostname(buf.data(), buf.size() - 1) != 0) return {};
    return buf.data();
}

// The address itself: the part in <...> when there is one, blanks trimmed.
std::string bare_address(std::string a) {
    auto open = a.find('<');
    auto close = a.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos)
        a = a.substr(open + 1, close - open - 1);
    auto first = a.find_first_not_of(" \t");
    auto last = a.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : a.substr(first, last - first + 1);
}

// The local login an address names, or "" when it is not local.
std::string local_login(const std::string& address, const options_t& o) {
    std::string a = bare_address(address);
    std::string login = a, host;
    if (auto at = a.rfind('@'); at != std::string::npos) {
        login = a.substr(0, at);
        host = a.substr(at + 1);
        if (host != "localhost" && host != host_name()) return {};
    }
    for (const std::string& l : o.locals)
        if (l == login) return login;
    return {};
}

std::string sender() {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* l = std::getenv("LOGNAME"); l && *l) return l;
    return "MAILER-DAEMON";
}

std::string from_line() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &tm);
    return "From " + sender() + " " + date + "\n";
}

bool read_all(int fd, std::string* out) {
    std::vector<char> buf(65536);
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        out->append(buf.data(), static_cast<std::size_t>(n));
    }
}

// The folder entry for the letter: the "From " line, extra header lines, the letter with
// its "From " lines quoted and a line end at its end, and the empty line that separates
// it from the next entry.
std::string folder_entry(const std::string& letter, const std::string& extra_headers) {
    std::string out = from_line() + extra_headers;
    out.reserve(out.size() + letter.size() + letter.size() / 64 + 2);
    std::size_t at = 0;
    while (at < letter.size()) {
        std::size_t end = letter.find('\n', at);
        std::size_t next = end == std::string::npos ? letter.size() : end + 1;
        if (letter.compare(at, 5, "From ") == 0) out += '>';
        out.append(letter, at, next - at);
        at = next;
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += '\n';
    return out;
}

// Holds the dot-lock and the fcntl lock of one mailbox, and its descriptor for appending.
class mailbox_lock_t {
public:
    explicit mailbox_lock_t(std::string path) : path_(std::move(path)), dot_(path_ + ".lock") {}
    ~mailbox_lock_t() { release(); }
    mailbox_lock_t(const mailbox_lock_t&) = delete;
    mailbox_lock_t& operator=(const mailbox_lock_t&) = delete;

    // Both locks or neither: a busy one drops the other before the pause, so that a
    // reader taking them in the other order never waits on us while we wait on it.
    int take() {
        for (int tries = 0; tries < LOCK_TRIES; ++tries) {
            int rc = try_once();
            if (rc != EX_TEMPFAIL) return rc;
            usleep(LOCK_PAUSE);
        }
        complain(path_ + ": still locked, giving up");
        return EX_TEMPFAIL;
    }
    int fd() const { return fd_; }

private:
    int try_once() {
        int dot = open(dot_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (dot < 0) {
            if (errno != EEXIST) return fail(dot_);
            remove_if_stale();
            return EX_TEMPFAIL;
        }
        close(dot);
        have_dot_ = true;
        fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return fail(path_);
        struct stat st;
        // A mailbox must be a plain file of its own: never a device, a FIFO or a hard link
        // that would carry the letter somewhere else.
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
            complain(path_ + ": not a plain mailbox file");
            release();
            return EX_IOERR;
        }
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd_, F_SETLK, &fl) == 0) return EX_OK;
        int err = errno;
        release();
        if (err == EAGAIN || err == EACCES) return EX_TEMPFAIL;
        errno = err;
        return fail(path_);
    }
    void remove_if_stale() {
        struct stat st;
        if (lstat(dot_.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime > STALE_DOT_LOCK)
            unlink(dot_.c_str());
    }
    int fail(const std::string& what) {
        complain(what + ": " + std::strerror(errno));
        release();
        return EX_IOERR;
    }
    void release() {
        if (fd_ >= 0) close(fd_);  // closing drops the fcntl lock
        fd_ = -1;
        if (have_dot_) unlink(dot_.c_str());
        have_dot_ = false;
    }

    std::string path_, dot_;
    int fd_ = -1;
    bool have_dot_ = false;
};

// Appends the entry under both locks; a failed write cuts the file back to where it was,
// so that no half letter is left for a reader.
int append_locked(const std::string& path, const std::string& entry) {
    mailbox_lock_t lock(path);
    if (int rc = lock.take(); rc != EX_OK) return rc;
    off_t start = lseek(lock.fd(), 0, SEEK_END);
    for (std::size_t at = 0; at < entry.size();) {
        std::size_t n = std::min(WRITE_PIECE, entry.size() - at);
        ssize_t w = write(lock.fd(), entry.data() + at, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            complain(path + ": " + std::strerror(errno));
            if (start >= 0 && ftruncate(lock.fd(), start) != 0) complain(path + ": not cut back");
            return EX_IOERR;
        }
        at += static_cast<std::size_t>(w);
    }
    if (fsync(lock.fd()) != 0) {
        complain(path + ": " + std::strerror(errno));
        return EX_IOERR;
    }
    return EX_OK;
}

bool plain_login(const std::string& login) {
    if (login.empty() || login[0] == '.' || login[0] == '-') return false;
    for (char c : login)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    options_t o;
    if (!parse_args(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: deliver [-d spooldir] [-o outbox] [-l login]... [--] address...\n");
        return EX_USAGE;
    }
    std::string letter;
    if (!read_all(STDIN_FILENO, &letter)) {
        complain(std::string("standard input: ") + std::strerror(errno));
        return EX_IOERR;
    }
    int status = EX_OK;
    std::vector<std::string> delivered, remote;
    for (const std::string& a : o.addresses) {
        std::string login = local_login(a, o);
        if (login.empty()) {
            remote.push_back(bare_address(a));
            continue;
        }
        bool seen = false;
        for (const std::string& d : delivered) seen = seen || d == login;
        if (seen) continue;  // one copy per mailbox, however often it is named
        delivered.push_back(login);
        // The login names a file in the spool: it may hold no "/" and no leading dot.
        if (!plain_login(login)) {
            complain(a + ": not a plain login name");
            status = EX_NOUSER;
            continue;
        }
        if (int rc = append_locked(o.spool_dir + "/" + login, folder_entry(letter, "")); rc)
            status = rc;
    }
    if (!remote.empty()) {
        if (o.outbox.empty()) {
            for (const std::string& r : remote) complain(r + ": no local mailbox and no outbox");
            return EX_NOUSER;
        }
        std::string to;
        for (const std::string& r : remote) to += (to.empty() ? "" : ", ") + r;
        if (int rc = append_locked(o.outbox, folder_entry(letter, "X-Outbox-To: " + to + "\n")))
            status = rc;
    }
    return status;
}
