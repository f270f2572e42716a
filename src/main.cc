/*
 * Passes the command line to pelm_main, which does the work.
 */
#include "core/core.h"

int main(int argc, char** argv) { pelm::pelm_main(argc, argv); }
