// Text services: pure routines on text that any subsystem above may use. They read no
// globals and touch no files; what they need (settings, the user's names, the current
// time) comes in as arguments.
//   text/address       address lists taken apart, walked and rewritten
//   text/bang          the UUCP bang form of an address
//   text/chars.h       is_blank, is_space, is_digit, starts_with, is_absolute, lower_case
//   text/dates         parsing and formatting dates, zone arithmetic
//   text/glob          shell-style pattern matching
//   text/key_notation  backslash notation for keys and key-map texts
#pragma once

#include "text/address.h"
#include "text/bang.h"
#include "text/chars.h"
#include "text/dates.h"
#include "text/glob.h"
#include "text/key_notation.h"
