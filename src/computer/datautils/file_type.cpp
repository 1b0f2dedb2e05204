// file: the type of each operand, from its metadata, its first bytes, the
// markers inside ZIP packages, or an analysis of its text.

#include <algorithm>
#include <array>

#include "common/json_reader.hpp"
#include "common/utf8.hpp"
#include "computer/datautils/tools.hpp"
#include "computer/path.hpp"
#include "computer/white_space.hpp"

namespace zl::datautils {

namespace {

constexpr std::array<shell::LongOption, 5> k_long{{
    {"brief", 'b'},
    {"mime-type", 'i'},
    {"mime", 'i'},
    {"dereference", 'L'},
    {"no-dereference", 'h'},
}};

uint32_t load_be32(std::string_view data, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

std::string describe_png(std::string_view data) {
  const uint32_t width = data.size() >= 24 ? load_be32(data, 16) : 0;
  const uint32_t height = data.size() >= 24 ? load_be32(data, 20) : 0;
  const unsigned depth = data.size() >= 25 ? static_cast<uint8_t>(data[24]) : 8;
  std::string_view colour = "RGBA";
  if (data.size() >= 26) {
    switch (static_cast<uint8_t>(data[25])) {
      case 0:
        colour = "grayscale";
        break;
      case 2:
        colour = "RGB";
        break;
      case 3:
        colour = "colormap";
        break;
      case 4:
        colour = "gray+alpha";
        break;
      default:
        break;  // 1 and 5 and above
    }
  }
  std::string out = "PNG image data, " + std::to_string(width) + " x " + std::to_string(height) +
                    ", " + std::to_string(depth) + "-bit/color " + std::string(colour) +
                    ", non-interlaced";
  if (data.find("acTL") != std::string_view::npos) out += ", APNG";
  return out;
}

std::string describe_zip(std::string_view data) {
  if (data.size() < 15) return "Zip archive data";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> k_markers{{
      {"xl/workbook.xml", "Office Open XML spreadsheet"},
      {"word/document.xml", "Office Open XML document"},
      {"ppt/presentation.xml", "Office Open XML presentation"},
      {"opendocument.spreadsheet", "OpenDocument Spreadsheet"},
      {"opendocument.text", "OpenDocument Text"},
  }};
  for (const auto& [marker, description] : k_markers) {
    if (data.find(marker) != std::string_view::npos) return std::string(description);
  }
  return "Zip archive data";
}

std::string describe_script(std::string_view data) {
  const std::string head = utf8_lossy(data.substr(0, 128));
  std::string_view line = head;
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r') && line.size() < head.size()) line.remove_suffix(1);
  while (line.starts_with("#!")) line.remove_prefix(2);
  if (const size_t slash = line.rfind('/'); slash != std::string_view::npos) {
    line.remove_prefix(slash + 1);
  }
  return std::string(computer::trim_white_space(line)) + " script, ASCII text executable";
}

// Whether a decoded character is a control character other than tab, line
// feed, form feed and carriage return (C0, DEL and C1).
bool has_binary_control(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x20) {
      if (c != '\t' && c != '\n' && c != '\f' && c != '\r') return true;
    } else if (c == 0x7f) {
      return true;
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) <= 0x9f) {
      return true;  // U+0080 to U+009F
    }
  }
  return false;
}

bool is_json_text(std::string_view text) {
  std::string_view start = text;
  while (const size_t n = computer::white_space_at(start)) start.remove_prefix(n);
  if (!start.starts_with('{') && !start.starts_with('[')) return false;
  // The reader refuses a container opened at the 128th level.
  json::Reader reader(text);
  return reader.skip_value() && reader.finish();
}

std::string describe_text(std::string_view operand, std::string_view data) {
  if (!is_utf8(data) || has_binary_control(data)) return "data";
  std::string out;
  if (is_json_text(data)) {
    out = "JSON text data";
  } else if (const size_t dot = operand.rfind('.');
             operand.substr(dot == std::string_view::npos ? 0 : dot + 1) == "csv") {
    out = "CSV text";
  } else {
    const bool ascii =
        std::ranges::all_of(data, [](char c) { return static_cast<uint8_t>(c) < 128; });
    out = ascii ? "ASCII text" : "Unicode text, UTF-8 text";
  }
  if (!data.ends_with('\n')) out += ", with no line terminators";
  return out;
}

std::string describe_content(std::string_view operand, std::string_view data) {
  using namespace std::string_view_literals;
  if (data.empty()) return "empty";
  if (data.starts_with("\x89PNG\r\n\x1a\n"sv)) return describe_png(data);
  if (data.starts_with("\xff\xd8\xff"sv)) return "JPEG image data, JFIF standard";
  if (data.starts_with("GIF87a"sv) || data.starts_with("GIF89a"sv)) return "GIF image data";
  if (data.size() >= 13 && data.starts_with("RIFF"sv) && data.substr(8, 4) == "WAVE"sv) {
    return "RIFF (little-endian) data, WAVE audio";
  }
  if (data.starts_with("SQLbox format 3\0"sv)) return "SQLbox 3.x database";
  if (data.starts_with("%PDF-"sv)) return "PDF document, version " + utf8_lossy(data.substr(5, 3));
  if (data.starts_with("PK\x03\x04"sv) || data.starts_with("PK\x05\x06"sv))
    return describe_zip(data);
  if (data.starts_with("\x7f"
                       "ELF"sv))
    return "ELF binary (this world runs no native executables)";
  if (data.starts_with("#!"sv)) return describe_script(data);
  return describe_text(operand, data);
}

std::string_view mime_type(std::string_view d) {
  if (d.starts_with("PNG")) return "image/png";
  if (d.starts_with("JPEG")) return "image/jpeg";
  if (d.starts_with("GIF")) return "image/gif";
  if (d.find("WAVE") != std::string_view::npos) return "audio/x-wav";
  if (d.starts_with("SQLbox")) return "application/vnd.sqlbox3";
  if (d.starts_with("PDF")) return "application/pdf";
  if (d.starts_with("Office Open XML spreadsheet")) {
    return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  if (d.starts_with("Zip")) return "application/zip";
  if (d == "empty") return "inode/x-empty";
  if (d == "directory") return "inode/directory";
  if (d.find("text") != std::string_view::npos) return "text/plain";
  return "application/octet-stream";
}

}  // namespace

ToolOutput run_file(const CommandCall& call) {
  auto parsed = shell::parse_command_options("file", call.operands, "bihL", "", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->operands.empty()) {
    return shell::usage_error_result("file: missing operand\n" + shell::usage_text("file"));
  }
  const bool brief = parsed->has('b');
  const bool mime = parsed->has('i');
  const bool follow = parsed->has('L');
  const computer::Vfs& vfs = call.machine.vfs;
  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(call.machine.cwd, operand);
    const auto meta = vfs.metadata(path, false);
    if (!meta) {
      out.append(operand).append(": cannot open `").append(operand).append("' (");
      out.append(meta.error().posix_message()).append(")\n");
      continue;
    }
    std::string description;
    if (meta->is_symlink && !follow) {
      description = "symbolic link to " + vfs.read_link(path).value_or("");
    } else if (meta->is_dir) {
      description = "directory";
    } else {
      auto bytes = shell::read_operand(call.machine, "file", operand, call.stdin);
      if (!bytes) return std::move(bytes.error());
      description = describe_content(operand, as_text(*bytes));
    }
    if (!brief) out.append(operand).append(": ");
    out.append(mime ? mime_type(description) : std::string_view(description)).push_back('\n');
    if (too_large(out.size())) return output_too_large("file", 1);
  }
  return output(std::move(out));
}

}  // namespace zl::datautils
