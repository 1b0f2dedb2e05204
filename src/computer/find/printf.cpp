// The -printf format: parsing into pieces and rendering for one entry.

#include <string>

#include "computer/files/find_support.hpp"
#include "computer/files/listing.hpp"
#include "computer/find/expr.hpp"
#include "computer/find/find.hpp"
#include "computer/shell/support.hpp"

namespace zl::find {

namespace {

shell::ToolOutput usage(std::string message) { return shell::error_output(std::move(message), 2); }

// The next UTF-8 character of `text` from `at` (a lone invalid byte counts
// as one character).
std::string_view next_char(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + len > text.size()) len = 1;
  return text.substr(at, len);
}

std::string padded(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string octal(uint32_t value) {
  if (value == 0) return "0";
  std::string out;
  while (value > 0) {
    out.insert(out.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  }
  return out;
}

std::string time_field(uint64_t t, char field) {
  if (field == '@') {
    return std::to_string(t / 1000000 + 1789635600) + "." +
           padded(static_cast<int64_t>(t % 1000000), 6);
  }
  const Civil c = civil_of(t);
  switch (field) {
    case 'Y':
      return padded(c.year, 4);
    case 'm':
      return padded(c.month, 2);
    case 'd':
      return padded(c.day, 2);
    case 'H':
      return padded(c.hour, 2);
    case 'M':
      return padded(c.minute, 2);
    default:
      return padded(c.second, 2);
  }
}

}  // namespace

Civil civil_of(uint64_t world_us) {
  const int64_t seconds = static_cast<int64_t>(world_us / 1000000) + 1789635600;
  const int64_t days = seconds / 86400;
  const int64_t second_of_day = seconds % 86400;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return Civil{
      year, month, day, second_of_day / 3600, second_of_day % 3600 / 60, second_of_day % 60};
}

Parsed<std::vector<PrintfItem>> parse_printf(std::string_view format) {
  std::vector<PrintfItem> items;
  std::string literal;
  const auto flush = [&] {
    if (!literal.empty()) items.push_back(PrintfItem{true, std::move(literal), 0, 0});
    literal.clear();
  };
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '\\' && c != '%') {
      literal += c;
      ++i;
      continue;
    }
    if (i + 1 >= format.size()) {
      return std::unexpected(usage(c == '\\' ? "find: `-printf' format ends with a lone backslash"
                                             : "find: `-printf' format ends with a lone `%'"));
    }
    const std::string_view next = next_char(format, i + 1);
    i += 1 + next.size();
    if (c == '\\') {
      if (next == "n") {
        literal += '\n';
      } else if (next == "t") {
        literal += '\t';
      } else if (next == "0") {
        literal += '\0';
      } else if (next == "\\") {
        literal += '\\';
      } else {
        return std::unexpected(
            usage("find: unknown `-printf' escape `\\" + std::string(next) + "'"));
      }
      continue;
    }
    if (next == "%") {
      literal += '%';
      continue;
    }
    const std::string_view directives = "pfhPdsnimMugyl";
    if (next.size() == 1 && directives.find(next[0]) != std::string_view::npos) {
      flush();
      items.push_back(PrintfItem{false, {}, next[0], 0});
      continue;
    }
    if (next == "A" || next == "C" || next == "T") {
      if (i >= format.size()) return std::unexpected(printf_field_error(next));
      const std::string_view field = next_char(format, i);
      i += field.size();
      if (field.size() != 1 ||
          std::string_view("@HMSYdm").find(field[0]) == std::string_view::npos) {
        return std::unexpected(usage("find: unknown `-printf' directive `%" + std::string(next) +
                                     std::string(field) + "'"));
      }
      flush();
      items.push_back(PrintfItem{false, {}, next[0], field[0]});
      continue;
    }
    return std::unexpected(usage("find: unknown `-printf' directive `%" + std::string(next) + "'"));
  }
  flush();
  return items;
}

std::string render_printf(const std::vector<PrintfItem>& items, const FindEntry& entry,
                          const FindWalk& walk) {
  const computer::Metadata& m = entry.meta;
  std::string out;
  for (const PrintfItem& item : items) {
    if (item.literal) {
      out += item.text;
      continue;
    }
    switch (item.directive) {
      case 'p':
        out += entry.display;
        break;
      case 'f':
        out += files::path_name_part(entry.display);
        break;
      case 'h': {
        const size_t slash = entry.display.rfind('/');
        if (slash == std::string::npos) {
          out += '.';
        } else if (slash == 0) {
          out += '/';
        } else {
          out.append(entry.display, 0, slash);
        }
        break;
      }
      case 'P': {
        std::string_view rest(entry.display);
        if (rest.starts_with(walk.start)) rest.remove_prefix(walk.start.size());
        while (rest.starts_with('/')) rest.remove_prefix(1);
        out += rest;
        break;
      }
      case 'd':
        out += std::to_string(entry.depth);
        break;
      case 's':
        out += std::to_string(entry_size(m));
        break;
      case 'n':
        out += std::to_string(m.links);
        break;
      case 'i':
        out += std::to_string(m.inode);
        break;
      case 'm':
        out += octal(m.mode & 07777u);
        break;
      case 'M':
        out += files::mode_string(m.mode, m.is_dir, m.is_symlink);
        break;
      case 'u':
        out += m.owner;
        break;
      case 'g':
        out += m.group;
        break;
      case 'y':
        out += m.is_dir ? 'd' : m.is_symlink ? 'l' : 'f';
        break;
      case 'l':
        out += m.is_symlink ? m.target.value_or("") : "";
        break;
      case 'A':
        out += time_field(m.accessed, item.field);
        break;
      case 'C':
        out += time_field(m.changed, item.field);
        break;
      case 'T':
        out += time_field(m.modified, item.field);
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace zl::find
