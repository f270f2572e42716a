// A copy of one open file's bytes into another, made on a thread of its own while the
// caller goes on reading the same bytes: a large folder's working copy costs the caller
// little more than its reading. The kernel copies where it can (copy_file_range), else
// reads and writes do. Neither file's own offset moves.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

namespace pelm::platform {

class background_copy_t {
public:
    background_copy_t() = default;
    ~background_copy_t();  // finishes a copy still running, at what it copied
    background_copy_t(const background_copy_t&) = delete;
    background_copy_t& operator=(const background_copy_t&) = delete;

    // Starts copying in from in_off to its end into the file out_path (opened for writing
    // here, never created) at out_off. -1 with errno when out_path cannot be opened or no
    // thread can run; nothing is copied then.
    int start(std::FILE* in, std::int64_t in_off, std::string_view out_path,
              std::int64_t out_off);
    bool running() const { return thread_.joinable(); }
    // Makes the copy exactly len bytes from out_off: stops the thread once it has copied
    // that much, copies what it had not reached (the file grew since), and cuts the
    // destination back when it copied more. 0, or an errno (EIO when in ends before len);
    // copied() then tells how many bytes from out_off are right.
    int finish(std::int64_t len);
    std::int64_t copied() const { return copied_.load(); }

private:
    void run();
    // Copies up to the limit or the end of in; sets err_ on a failure.
    void copy_until(std::int64_t limit);

    std::thread thread_;
    int in_fd_ = -1;
    int out_fd_ = -1;
    std::int64_t in_off_ = 0;
    std::int64_t out_off_ = 0;
    std::atomic<std::int64_t> limit_{INT64_MAX};
    std::atomic<std::int64_t> copied_{0};
    int err_ = 0;
    bool kernel_ = true;  // copy_file_range still worth trying
};

}  // namespace pelm::platform
