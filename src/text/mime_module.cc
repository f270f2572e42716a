// The MIME module's side: its table of entries and the terminal's set it was started with.
#include "text/mime_module.h"

#include "text/cells.h"
#include "text/charset.h"
#include "text/header_text.h"

namespace pelm {
namespace {

struct module_state_t {
    std::string charset;
    bool utf8 = false;
};

module_state_t module_state;

void start(const std::string& charset, bool utf8) {
    module_state.charset = charset;
    module_state.utf8 = utf8;
}

const mime_calls_t calls = {
    MIME_CALLS_VERSION,  sizeof(mime_calls_t), start,
    charset_known,       same_charset,         to_terminal,
    to_utf8,             utf8_to_terminal,     shown_header,
    shown_address_list,  encoded_header,       content_type_charset,
    shown_message,       shown_headers,        glyph_at,
    text_cells,          cut_to_cells,         cut_to_bytes,
};

}  // namespace

// The program only loads the module for a locale other than C/POSIX.
bool text_on() { return true; }
const std::string& terminal_charset() { return module_state.charset; }
bool terminal_utf8() { return module_state.utf8; }

}  // namespace pelm

extern "C" __attribute__((visibility("default"))) const pelm::mime_calls_t* pelm_mime_calls() {
    return &pelm::calls;
}
