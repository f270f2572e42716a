// Every unit program runs with the command language lent to the layers below, as start-up
// lends it to the program, so that handlers reach cmd_line, expansion and the tables.
#include <gtest/gtest.h>

#include "cmd/cmd.h"

namespace {

class command_language_env_t : public testing::Environment {
public:
    void SetUp() override { pelm::install_command_language(); }
};

const testing::Environment* const installed =
    testing::AddGlobalTestEnvironment(new command_language_env_t);

}  // namespace
