// Compiled expressions, the failure builders and the case changes of
// replacements.

#include <re2/re2.h>
#include <unicode/uchar.h>

#include "common/utf8.hpp"
#include "computer/sed/sed.hpp"
#include "computer/shell/support.hpp"

namespace zl::sed {

std::expected<SedRegex, shell::ToolOutput> compile_regex(std::string_view pattern, bool extended,
                                                         bool ignore_case, bool multi_line) {
  auto translated = translate_regex(pattern, extended);
  if (!translated) return std::unexpected(std::move(translated.error()));
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(!ignore_case);
  // Multi-line lets "^" and "$" match around embedded newlines; "." still
  // never matches one.
  std::string text = multi_line ? "(?m)" + *translated : std::move(*translated);
  auto regex =
      std::make_shared<const re2::RE2>(re2::StringPiece(text.data(), text.size()), options);
  if (!regex->ok()) {
    std::string message = "sed: bad regular expression /";
    message.append(pattern).append("/: ").append(regex->error());
    return std::unexpected(shell::usage_error_result(std::move(message)));
  }
  return SedRegex(std::move(regex));
}

shell::ToolOutput range_error() {
  return shell::usage_error_result("sed: a range needs a second address");
}

shell::ToolOutput label_missing_error() {
  return shell::usage_error_result("sed: `:` needs a label");
}

shell::ToolOutput jump_label_error(std::string_view label) {
  std::string message = "sed: can't find label for jump to `";
  message.append(label).append("`");
  return shell::usage_error_result(std::move(message));
}

shell::ToolOutput file_error(std::string_view operand, const computer::VfsError& error) {
  std::string message = "sed: ";
  message.append(operand).append(": ").append(shell::errno_text(error));
  return shell::failure_result(std::move(message));
}

void case_conversion(std::string& out, std::string_view text, char mode, char& one_shot) {
  // With no case change pending the text goes out as it is.
  if (mode == 0 && one_shot == 0) {
    out.append(text);
    return;
  }
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Char ch = utf8_char_at(text, i);
    char change = mode;
    if (one_shot != 0) {
      change = one_shot == 'u' ? 'U' : 'L';
      one_shot = 0;
    }
    if (change == 'U') {
      append_utf8(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(ch.code))));
    } else if (change == 'L') {
      append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(ch.code))));
    } else {
      out.append(text.substr(i, ch.length));
    }
    i += ch.length;
  }
}

std::vector<std::pair<std::string, std::string>> output_files(
    const std::map<std::string, std::string>& file_table) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, text] : file_table) {
    if (!name.empty() && name.front() == '\0') continue;
    files.emplace_back(name, text);
  }
  return files;
}

}  // namespace zl::sed
