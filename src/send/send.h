// Composition and delivery: letters, replies, their headers and addresses, the transport.
//   send/route     reroute_list, route_addresses: reply addresses routed and shortened
//   send/reply_cmd respond: the reply commands; gather_reply: a reply's recipients
//   send/letter    the letter being composed: send flags, header buffers, letter file
//   send/compose   do_mail, mail_someone, compose_letter, add_to_letter, verify_letter
//   send/out_headers set_header, write_headers: header questions and the header block
//   send/signature sign_letter, compare_addr_lists, write_escaped: signature and fortune
//   send/delivery  send_letter: the transport, record, log and file recipients
//   send/dead_letter rm_edfile, dead_letter: ending a letter, keeping an unsent one
//   send/tilde     the tilde escapes and their table
#pragma once

#include "send/compose.h"
#include "send/delivery.h"
#include "send/letter.h"
#include "send/out_headers.h"
#include "send/reply_cmd.h"
#include "send/route.h"
#include "send/signature.h"
#include "send/tilde.h"
