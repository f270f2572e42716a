// The message list: one bit per message of the table, the input and output of every
// command. Kept apart from cmd/cmd.h so that core's state can hold one without the rest.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/limits.h"

namespace pelm {

// Bits a new list holds: the table's size, MAXMSGS unless the folder store raised it.
// A list still grows when a bit past its end is set, so that no message is ever out of
// reach; complement (~, flip) covers the bits the list holds.
extern int msg_list_width;

class msg_list_t {
public:
    msg_list_t() : msg_list_t(static_cast<std::size_t>(msg_list_width)) {}
    explicit msg_list_t(std::size_t bits) : bits_(bits), words_((bits + 63) / 64, 0) {}

    std::size_t size() const { return bits_; }

    bool test(std::size_t i) const {
        return i < bits_ && ((words_[i / 64] >> (i % 64)) & 1u) != 0;
    }
    bool operator[](std::size_t i) const { return test(i); }

    msg_list_t& set(std::size_t i, bool value = true) {
        if (!value) return reset(i);
        if (i >= bits_) grow(i + 1);
        words_[i / 64] |= std::uint64_t{1} << (i % 64);
        return *this;
    }
    msg_list_t& set() {
        std::fill(words_.begin(), words_.end(), ~std::uint64_t{0});
        trim();
        return *this;
    }
    msg_list_t& reset(std::size_t i) {
        if (i < bits_) words_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        return *this;
    }
    msg_list_t& reset() {
        std::fill(words_.begin(), words_.end(), 0);
        return *this;
    }
    msg_list_t& flip() {
        for (std::uint64_t& w : words_) w = ~w;
        trim();
        return *this;
    }
    msg_list_t& flip(std::size_t i) { return test(i) ? reset(i) : set(i); }

    std::size_t count() const {
        std::size_t n = 0;
        for (std::uint64_t w : words_) n += static_cast<std::size_t>(std::popcount(w));
        return n;
    }
    bool any() const {
        return std::any_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w != 0; });
    }
    bool none() const { return !any(); }

    // '0' and '1' from the last bit down to bit 0, as std::bitset writes them.
    std::string to_string() const {
        std::string out(bits_, '0');
        for (std::size_t i = 0; i < bits_; ++i)
            if (test(i)) out[bits_ - 1 - i] = '1';
        return out;
    }

    msg_list_t operator~() const { return msg_list_t(*this).flip(); }
    msg_list_t& operator&=(const msg_list_t& o) {
        if (o.bits_ > bits_) grow(o.bits_);
        for (std::size_t k = 0; k < words_.size(); ++k)
            words_[k] &= k < o.words_.size() ? o.words_[k] : 0;
        return *this;
    }
    msg_list_t& operator|=(const msg_list_t& o) {
        if (o.bits_ > bits_) grow(o.bits_);
        for (std::size_t k = 0; k < o.words_.size(); ++k) words_[k] |= o.words_[k];
        return *this;
    }
    msg_list_t& operator^=(const msg_list_t& o) {
        if (o.bits_ > bits_) grow(o.bits_);
        for (std::size_t k = 0; k < o.words_.size(); ++k) words_[k] ^= o.words_[k];
        return *this;
    }
    friend msg_list_t operator&(msg_list_t a, const msg_list_t& b) { return a &= b; }
    friend msg_list_t operator|(msg_list_t a, const msg_list_t& b) { return a |= b; }
    friend msg_list_t operator^(msg_list_t a, const msg_list_t& b) { return a ^= b; }
    // Equal when the same bits are set, whatever the sizes.
    friend bool operator==(const msg_list_t& a, const msg_list_t& b) {
        std::size_t n = std::max(a.words_.size(), b.words_.size());
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t x = k < a.words_.size() ? a.words_[k] : 0;
            std::uint64_t y = k < b.words_.size() ? b.words_[k] : 0;
            if (x != y) return false;
        }
        return true;
    }

private:
    void grow(std::size_t bits) {
        bits_ = bits;
        words_.resize((bits + 63) / 64, 0);
    }
    // Clears the bits of the last word past size().
    void trim() {
        if (bits_ % 64 != 0 && !words_.empty())
            words_.back() &= (std::uint64_t{1} << (bits_ % 64)) - 1;
    }

    std::size_t bits_;
    std::vector<std::uint64_t> words_;
};

}  // namespace pelm
