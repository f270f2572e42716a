// Text services: the terminal's character set, MIME decoding and terminal cells, for what
// the program shows. Sits above platform and below the folder store; it reads no message
// and writes no file, so a stored byte never changes through it.
//   text/charset      the terminal's set from the locale; conversion into it
//   text/header_text  encoded words and raw 8-bit header text as shown
//   text/cells        terminal cells of text; cuts on character boundaries
//   text/mime_body    a message's body as shown: decoded parts, attachment lines
#pragma once

#include "text/cells.h"
#include "text/charset.h"
#include "text/header_text.h"
#include "text/mime_body.h"
