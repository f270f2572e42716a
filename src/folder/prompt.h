// The prompt formatter: the prompt format expanded for the current message.
#pragma once

#include <string>

namespace pelm {

// "%m" the current message number, "%t" the number of messages, "%%" a percent sign;
// other text is copied. Never handed to printf.
std::string format_prompt(const std::string& fmt);

}  // namespace pelm
