#include "platform/module.h"

#include <dlfcn.h>

namespace pelm::platform {

void* load_module(const std::string& path, std::string* error) {
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        *error = why ? why : "cannot be loaded";
    }
    return module;
}

void* module_symbol(void* module, const char* name) { return ::dlsym(module, name); }

}  // namespace pelm::platform
