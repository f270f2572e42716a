// Text services: routines on text that any subsystem above may use, for what the program
// parses and what it shows (addresses, dates, patterns, key notation, the terminal's
// character set, MIME decoding, terminal cells). They read no message and write no file,
// so a stored byte never changes through them; what they need (settings, the user's
// names, the current time) comes in as arguments, but for the locale's choice of set and
// the tokenizer's expanding mode, which asks the command language (command_seam).
//   text/address       address lists taken apart, walked and rewritten
//   text/bang          the UUCP bang form of an address
//   text/cells         terminal cells of text; cuts on character boundaries
//   text/charset       the terminal's set from the locale; conversion into it
//   text/chars.h       is_blank, is_space, is_digit, starts_with, is_absolute, lower_case
//   text/dates         parsing and formatting dates, zone arithmetic
//   text/glob          shell-style pattern matching
//   text/header_text   encoded words and raw 8-bit header text as shown
//   text/key_notation  backslash notation for keys and key-map texts
//   text/line_ends.h   line ends found in blocks of bytes (lf_mask64, count_lf)
//   text/mime_body     a message's body as shown: decoded parts, attachment lines
//   text/mime_module   the module holding what needs the MIME library, loaded when
//                      a text first needs it (charset, header_text, mime_body, cells)
//   text/msg_list      the message-list notation parsed into a list, and a list as text
//   text/tokenizer     mk_argv: a command line's words, quoting and separator marks
#pragma once

#include "text/address.h"
#include "text/bang.h"
#include "text/cells.h"
#include "text/charset.h"
#include "text/chars.h"
#include "text/dates.h"
#include "text/glob.h"
#include "text/header_text.h"
#include "text/key_notation.h"
#include "text/line_ends.h"
#include "text/mime_body.h"
#include "text/msg_list.h"
#include "text/tokenizer.h"
