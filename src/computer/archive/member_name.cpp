#include "computer/archive/member_name.hpp"

namespace zl::archive {

std::string member_name(std::string_view operand) {
  std::string out;
  size_t start = 0;
  while (start <= operand.size()) {
    size_t end = operand.find('/', start);
    if (end == std::string_view::npos) end = operand.size();
    const std::string_view piece = operand.substr(start, end - start);
    if (!piece.empty() && piece != ".") {
      if (!out.empty()) out.push_back('/');
      out.append(piece);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace zl::archive
