#include "folder/folder_state.h"

namespace pelm {

folder_state_t folder_state;

}  // namespace pelm
