// date: the simulated wall clock, always UTC and never settable, in the
// default form or through a "+FORMAT" of the common conversions.

#include "computer/files/display.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

namespace {

ToolOutput date_error(std::string message) { return usage_error_result(std::move(message)); }

// At least `width` digits, zeros in front; a negative number keeps its sign
// in front of the zeros.
void append_padded(std::string& out, int64_t value, size_t width, char fill = '0') {
  const std::string digits =
      std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  if (value < 0) out += '-';
  if (digits.size() < width) out.append(width - digits.size(), fill);
  out += digits;
}

void append_clock(std::string& out, const files::CivilTime& t) {
  append_padded(out, t.hour, 2);
  out += ':';
  append_padded(out, t.minute, 2);
  out += ':';
  append_padded(out, t.second, 2);
}

// The text of one "%C" conversion; false for a letter without one.
bool append_conversion(std::string& out, char c, const files::CivilTime& t) {
  switch (c) {
    case '%':
      out += '%';
      break;
    case 'A':
      out += files::weekday_name(t.weekday);
      break;
    case 'a':
      out += files::weekday_abbrev(t.weekday);
      break;
    case 'B':
      out += files::month_name(t.month);
      break;
    case 'b':
    case 'h':
      out += files::month_abbrev(t.month);
      break;
    case 'Y':
      append_padded(out, t.year, 4);
      break;
    case 'y':
      append_padded(out, (t.year % 100 + 100) % 100, 2);
      break;
    case 'm':
      append_padded(out, t.month, 2);
      break;
    case 'd':
      append_padded(out, t.day, 2);
      break;
    case 'e':
      append_padded(out, t.day, 2, ' ');
      break;
    case 'H':
      append_padded(out, t.hour, 2);
      break;
    case 'M':
      append_padded(out, t.minute, 2);
      break;
    case 'S':
      append_padded(out, t.second, 2);
      break;
    case 'N':
      append_padded(out, int64_t{t.microsecond} * 1000, 9);
      break;
    case 'D':
      append_padded(out, t.month, 2);
      out += '/';
      append_padded(out, t.day, 2);
      out += '/';
      append_padded(out, (t.year % 100 + 100) % 100, 2);
      break;
    case 'F':
      append_padded(out, t.year, 4);
      out += '-';
      append_padded(out, t.month, 2);
      out += '-';
      append_padded(out, t.day, 2);
      break;
    case 'T':
      append_clock(out, t);
      break;
    case 's':
      out += std::to_string(t.unix_seconds);
      break;
    case 'u':
      out += std::to_string(t.weekday == 0 ? 7 : t.weekday);
      break;
    case 'w':
      out += std::to_string(t.weekday);
      break;
    case 'Z':
      out += "UTC";
      break;
    case 'z':
      out += "+0000";
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

CommandOutcome date_command(const CommandCall& call) {
  std::optional<std::string_view> format;
  for (const std::string& arg : call.operands) {
    if (arg.starts_with('+')) {
      format = std::string_view(arg).substr(1);
    } else if (arg != "-u" && arg != "--utc" && arg != "--universal") {
      return CommandOutcome::finished(date_error("date: unsupported option `" + arg +
                                                 "`; the simulated clock is UTC and read-only"));
    }
  }
  const files::CivilTime t = files::civil_time(call.now);
  std::string out;
  if (!format) {
    out.append(files::weekday_abbrev(t.weekday)).append(" ").append(files::month_abbrev(t.month));
    out += ' ';
    append_padded(out, t.day, 2, ' ');
    out += ' ';
    append_clock(out, t);
    out += " UTC ";
    append_padded(out, t.year, 4);
    out += '\n';
    return CommandOutcome::output(std::move(out));
  }
  const std::string_view text = *format;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 1 == text.size()) {
        return CommandOutcome::finished(date_error("date: trailing `%` in format"));
      }
      const char letter = text[++i];
      if (!append_conversion(out, letter, t)) {
        // Name the whole character, not just its first byte.
        size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        return CommandOutcome::finished(date_error("date: unsupported conversion `%" +
                                                   std::string(text.substr(i, end - i)) + "`"));
      }
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += c;
    }
  }
  out += '\n';
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
