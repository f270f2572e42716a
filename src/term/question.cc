#include "term/question.h"

#include <cstddef>
#include <string>

#include "base/base.h"
#include "term/line_input.h"

namespace pelm {
namespace {

constexpr std::size_t ANSWER_LEN = 80;

}  // namespace

bool ask_yes_no(const char* question) {
    core_state.glob_flags |= CNTD_CMD;
    print(std::string(question) + " [n] ");
    flush_output();
    std::string answer;
    if (edit_line(answer, ANSWER_LEN) < 0) return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace pelm
