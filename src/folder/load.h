// Loading folders into the message table: the folder's text is copied into the working
// copy (or, read-only, read in place) and one record is made per message. Serves the
// first load, new mail, merging another folder and reloading an edited message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/msg_list_type.h"

namespace pelm {

inline constexpr int LOAD_REPLACE = 0;  // one edited message replaces msg[index]
inline constexpr int LOAD_APPEND = 1;   // continue the folder from the sentinel offset
inline constexpr int LOAD_MERGE = 2;    // add another folder from its start

// What load_folder did.
enum class load_t {
    loaded,
    failed,      // failed after opening (reported); the messages complete so far stay, a
                 // replaced record is restored
    not_opened,  // the folder or the working copy cannot be opened (reported)
};

// Loads path in the given mode. In the append and merge modes each loaded message's bit
// is set in *list (when given); index names the record that the replace mode refills.
// Sets DO_UPDATE when messages were added other than by appending; a first load capped at
// the table's size sets READ_ONLY. Reads glob_flags READ_ONLY and WARNING.
load_t load_folder(const std::string& path, int mode, msg_list_t* list = nullptr,
                   int index = 0);

// The date value of a separator line ("From ", a sender word, a blank and a date), or
// none when line is not one. Prints no "Unknown date format" warning.
std::optional<std::string> separator_date(std::string_view line);

}  // namespace pelm
