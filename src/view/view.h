// Message viewing: header summaries, display and paging, flags and deletion, saving.
//   view/flags      the flags command
//   view/delete     delete, undelete, dt, dp, preserve, unpreserve
//   view/save       save, copy and write
//   view/headers_cmd  headers, h, H, z, z+, z- and the flag selections :a ... :u
//   view/display    display_msg and the reading commands
//   view/pager      do_pager and more_prompt, the internal and the outside pager
//   view/shown      the message as the reader sees it: decoded headers and MIME parts
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/base.h"

namespace pelm {

// Shows message n through the pager.
void display_msg(int n, std::uint32_t flags);
// The pager: do_pager(command, 1) starts it (no command: the internal pager),
// do_pager(text, 0) writes, do_pager(nullopt, 0) ends it. 0, or -1 when the user quit;
// the end gives -1 when the outside pager could not be run (reported; nothing was shown).
int do_pager(std::optional<std::string_view> text, int start);
// Prints the prompt ("--more--" by default) and waits for an accepted key; negative at
// the end of input.
int more_prompt(std::string_view prompt = "--more--");

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "view/delete.h"
#include "view/display.h"
#include "view/flags.h"
#include "view/headers_cmd.h"
#include "view/pager.h"
#include "view/save.h"
#include "view/shown.h"
