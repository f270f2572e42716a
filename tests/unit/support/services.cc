// Linked into every test program: the calls of base/services reach the real poll point,
// exit, pager and question, as they do in the program, before any test runs.
#include "core/core.h"

namespace {

const bool installed = (pelm::install_services(), true);

}  // namespace
