// Start-up and control: the command loop, the command-line options, the user's
// environment, the acting on interrupts and the orderly exit.
//   core/startup.cc    the start-up sequence and main_loop
//   core/options.cc    expand_long_option, preparse_options, parse_options
//   core/interrupt.cc  install_services: the poll point, the interrupt unwind, the orderly
//                      exit and the other calls of base/services
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"

namespace pelm {

// The program's name as invoked: the text after the last slash of argv0, else after the
// last backslash, else argv0 whole (C:\BIN\MAIL.EXE gives MAIL.EXE).
std::string prog_name_of(std::string_view argv0);
// The words of the mail command that sends the letter the command line asks for: "mail",
// -v, -s subject, -c and -b lists (cleaned by fix_up_addr), -u, -U, -E unless -U, -h
// draft, then the addresses words[first_address..] joined with blanks and cleaned, as one
// word (none when there are no addresses).
argv_t sending_words(const option_record_t& opt, const std::vector<std::string>& words,
                     std::size_t first_address);

// Puts the routines of the layers above behind the calls of base/services (the poll point,
// the orderly exit, command help, the pager, the yes-or-no question). The first step of
// start-up.
void install_services();

// Start-up: runs the whole sequence and never returns.
[[noreturn]] void pelm_main(int argc, char** argv);
[[noreturn]] void main_loop();

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "core/environment.h"
#include "core/options.h"
