// Shared modules the program loads while it runs: code kept out of the program's own file
// so that a run which never needs it never pays for loading it.
// Host decisions: dlopen with functions bound at their first call (binding all of the
// libraries a module brings at once costs more than a short run uses; the module's own
// link refuses a symbol it cannot resolve) and its symbols kept to itself; a module stays
// loaded until the program ends. The path is used as given, never searched for.
#pragma once

#include <string>

namespace pelm::platform {

// The module in the file at path (absolute); null, with the loader's reason in *error,
// when it cannot be loaded.
void* load_module(const std::string& path, std::string* error);

// The address of the symbol name in module; null when it has none.
void* module_symbol(void* module, const char* name);

}  // namespace pelm::platform
