// The folder store: the message table and the working copy, reading and writing folders,
// locking, the folder commands, path expansion and file opening, dates.
//   folder/folder_state  the working copy and the message table
//   folder/dates      date values: parsing, zones, formatting
//   folder/paths      getpath and file_access
//   folder/prompt     format_prompt, the prompt formatter
//   folder/file_open  mask_fopen, reopen_empty, open_file, file_copy, the "open" command
#pragma once

#include "folder/dates.h"
#include "folder/folder_state.h"
#include "folder/file_open.h"
#include "folder/paths.h"
#include "folder/prompt.h"
