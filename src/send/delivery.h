// Delivery of the finished letter: the transport program gets the recipients' bare
// addresses as separate arguments and the letter on its standard input; record, log, Fcc,
// file and pipe recipients get a copy. Also ending a letter and keeping an unsent one as a
// dead letter, so that no letter is ever lost.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pelm {

// How a letter ends (rm_edfile).
enum class rm_mode {
    done,      // sent, or ~x: nothing kept
    not_sent,  // sending failed where editing cannot go on: always a dead letter
    quit,      // ~q or "d": a dead letter unless nosave
    abort,     // a second interrupt, a failed forward: as quit, then back to the loop
};

// At most this many outputs for one sending: the transport and 19 record outputs.
inline constexpr int MAX_OUTPUTS = 20;

// Sends the current letter. 0 when sent; 1 when the transport failed or could not be
// started, so the letter was ended and kept as a dead letter; -1 when not sent and the
// letter is still being composed (header lists put back).
int send_letter();

// Ends the current letter: dead letter as the mode says, letter file closed and removed,
// IS_GETTING cleared, the letter's handlers restored (not for not_sent). abort then
// returns to the command loop (throws the interrupt unwind) or leaves the program. sig is
// the signal that caused an abort (wording of the dead-letter message).
void rm_edfile(rm_mode mode, int sig = 0);

// For the orderly exit: a letter still being composed is kept as a dead letter (or its
// file stays where it is, and is named), nosave or not. Nothing when there is no letter.
void keep_letter_at_exit(int sig);

// Appends the letter to the dead-letter file (variable dead, default "~/dead.letter") and
// says where; sig above 0 calls it unfinished. False when the letter could not be kept
// there (the reason was printed): the caller must keep the letter file.
bool dead_letter(int sig = 0);

// "From login <local time in ctime form>" and LF: the separator line of record copies.
std::string separator_line();

// Moves the file recipients of *list (all addresses with all) into names, at most room
// of them; *list keeps the other addresses, each as written with its name and comments,
// joined with ", ". Returns names added.
int extract_file_recipients(std::string* list, std::vector<std::string>* names,
                            std::size_t room, bool all);

}  // namespace pelm
