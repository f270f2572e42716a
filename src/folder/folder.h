// The folder store: the message table and the working copy, reading and writing folders,
// locking, new mail, the folder commands, file opening, dates.
//   folder/folder_state  the working copy and the message table
//   folder/prompt     format_prompt, the prompt formatter
//   folder/file_open  mask_fopen, reopen_empty, open_file, file_copy, the "open" command
//   folder/load       load_folder: reading a folder into the table and the working copy
//   folder/loose      the loose reading of folders the separator rule refuses
//   folder/msg_access msg_get, header_field and whole_header_field
//   folder/folder_list get_msg_list over the open folder, next_msg
//   folder/folder_cmd folder, update, folders, merge, test_folder
//   folder/digest     undigest and split_digest: digests split into their articles
//   folder/lock       lock_fopen, close_lock, begin_line
//   folder/status_line  the folder's status report, trim_filename
//   folder/summary    format_hdr and hdr_line, the header summary formatter
//   folder/copy       copy_msg and the Status header it writes
//   folder/copyback   writing the folder back, folder_changed
//   folder/new_mail   check_new_mail, get_new_mail, show_new_mail: mail arriving meanwhile
//   folder/await_cmd  the await command: waiting until new mail arrives
//   folder/own_addresses the user's own addresses from the settings, take_me_off with them
//   folder/reply_to  reply_to, cc_to, subject_to: whom a reply goes to, its Cc and subject
#pragma once

#include "folder/await_cmd.h"
#include "folder/copy.h"
#include "folder/copyback.h"
#include "folder/digest.h"
#include "folder/file_open.h"
#include "folder/folder_cmd.h"
#include "folder/folder_list.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/lock.h"
#include "folder/loose.h"
#include "folder/msg_access.h"
#include "folder/new_mail.h"
#include "folder/own_addresses.h"
#include "folder/prompt.h"
#include "folder/reply_to.h"
#include "folder/status_line.h"
#include "folder/summary.h"
