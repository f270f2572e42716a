// Key maps: typed key sequences that stand for other text, one list for command lines
// and prompts ("map") and one for composing ("map!"), and the commands that keep them.
#pragma once

#include <optional>
#include <string>

#include "base/base.h"
#include "term/term.h"

namespace pelm {

// Stores key -> expansion (both decoded) at the front of list, replacing a map of that
// key; warns about keys that begin one another and about unknown "[...]" requests.
void add_map(const std::string& key, const std::string& expansion, key_map_list_t* list);
// 1 when key's map was removed, 0 when there was none.
int remove_map(const std::string& key, key_map_list_t* list);
// Lists the maps through the pager under the command's name: 0, or -1 ("No %s
// settings.") when there are none.
int show_maps(const std::string& command, const key_map_list_t& list);
// The expansion key is mapped to, or none.
std::optional<std::string> map_expansion(const std::string& key, const key_map_list_t& list);

int map_cmd(int argc, argv_t& argv, msg_list_t* list);  // map, map!, unmap, unmap!

}  // namespace pelm
