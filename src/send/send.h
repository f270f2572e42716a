// Composition and delivery: letters, replies, their headers and addresses, the transport.
//   send/bang      bang_form: the UUCP bang form of one bare address
//   send/address   get_name_n_addr, the address walk, fix_up_addr, strip_to_addresses,
//                  wrap_addr_list, rm_redundant_addrs, take_me_off, from_line_to_address
//   send/mail_alias alias_to_address: mail aliases expanded in an address list
//   send/own_addresses the user's own addresses from the settings, take_me_off with them
//   send/route     reroute_list, route_addresses: reply addresses routed and shortened
//   send/reply_to  reply_to: whom a reply to a message goes to
#pragma once

#include "send/address.h"
#include "send/bang.h"
#include "send/mail_alias.h"
#include "send/own_addresses.h"
#include "send/reply_to.h"
#include "send/route.h"
