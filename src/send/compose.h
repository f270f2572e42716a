// The mail command and the composing of one letter: options, recipients and subject,
// the letter file with its inclusions, the lines typed until the end of the letter, and
// the verify question before sending.
#pragma once

#include <cstdint>
#include <string>

#include "base/base.h"

namespace pelm {

// The mail command. 0 when the letter was sent or ended normally, -1 otherwise (a letter
// the transport refused included).
int do_mail(int argc, argv_t& argv, msg_list_t* list);

// Fills the header buffers, asks for the missing headers and composes one letter (one per
// message for a forward sent at once). 0 or -1.
int mail_someone(const std::string& to, const std::string& subject, const std::string& cc,
                 const std::string& bcc, std::uint32_t send_flags, std::uint32_t send_flags2,
                 const msg_list_t& list);

// Creates the letter file, prepares it, reads the letter and asks the verify question.
// 0 (ended or sent) or -1 (also when the letter ended unsent, kept as a dead letter).
int compose_letter(const msg_list_t& list);

// One input line: 1 go on reading, 0 end of the letter ("." with dot set), -1 abandoned.
int add_to_letter(const std::string& line);

// The end of the letter: 0 sent or discarded, 1 ended unsent and kept as a dead letter
// (the transport failed, or no one is left to answer), -1 continue editing.
int verify_letter();

// Copies the listed messages into the letter file with copy flags, between forwarding
// markers when forward_markers; verb is "Including" or "Forwarding" in the report. Marks
// them read (DO_UPDATE). blank_after adds an empty line after each message.
void include_msgs(const msg_list_t& list, std::uint32_t copy_flags, bool forward_markers,
                  const char* verb, bool blank_after);

// The copy flags of an inclusion: INCLUDE, INCLUDE_H or FORWARD of the send flags (for
// FORWARD, sent at once or not), or the ~f escape when escape_forward.
std::uint32_t inclusion_flags(std::uint32_t how, bool escape_forward = false);

// Runs the editor command text on the letter file and reopens it. 0, or -1 when the
// letter file could not be reopened (reported). announce prints "Starting ...".
int edit_letter(const std::string& editor, bool announce);

}  // namespace pelm
