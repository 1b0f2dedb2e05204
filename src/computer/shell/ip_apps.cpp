// ip shows the machine's one network interface, its address and routes (the
// interface cannot be changed, so only showing exists); apps lists the
// installed applications.

#include <array>

#include "common/decimal.hpp"
#include "common/json_writer.hpp"
#include "computer/shell/system_commands.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 1> k_apps_options = {{{"json", U'j'}}};

ToolOutput ip_error(std::string message) { return usage_error_result(std::move(message)); }

// The pieces of an address that read as unsigned 32-bit decimals; the
// others are skipped.
std::vector<uint32_t> address_numbers(std::string_view address) {
  std::vector<uint32_t> numbers;
  for (;;) {
    const size_t dot = address.find('.');
    if (const auto n = parse_decimal(address.substr(0, dot), UINT32_MAX)) {
      numbers.push_back(static_cast<uint32_t>(*n));
    }
    if (dot == std::string_view::npos) break;
    address.remove_prefix(dot + 1);
  }
  return numbers;
}

// The 32-bit address number; 0 unless exactly four numbers were read.
uint32_t address_value(std::string_view address) {
  const std::vector<uint32_t> n = address_numbers(address);
  if (n.size() != 4) return 0;
  return (n[0] << 24) | (n[1] << 16) | (n[2] << 8) | n[3];
}

uint32_t prefix_mask(uint8_t prefix) {
  if (prefix >= 32) return UINT32_MAX;
  return ~(UINT32_MAX >> prefix);
}

std::string dotted(uint32_t value) {
  return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
         std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

enum class Listing { Address, Link, Route };

std::string listing_text(const computer::Hardware& hw, Listing listing) {
  const std::string iface = hw.interface;
  if (listing == Listing::Route) {
    const uint32_t mask = prefix_mask(hw.prefix);
    const uint32_t network = address_value(hw.ipv4) & mask;
    return "default via " + hw.gateway + " dev " + iface + " proto dhcp metric 100\n" +
           dotted(network) + "/" + std::to_string(hw.prefix) + " dev " + iface +
           " proto kernel scope link src " + hw.ipv4 + " metric 100\n";
  }
  const bool link = listing == Listing::Link;
  const std::string_view mode = link ? " mode DEFAULT" : "";
  std::string out;
  out.append("1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN")
      .append(mode)
      .append(" group default qlen 1000\n");
  out += "    link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00\n";
  if (!link) {
    out += "    inet 127.0.0.1/8 scope host lo\n";
    out += "       valid_lft forever preferred_lft forever\n";
  }
  out.append("2: ")
      .append(iface)
      .append(": <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc fq_codel state UP")
      .append(mode)
      .append(" group default qlen 1000\n");
  out.append("    link/ether ").append(hw.mac).append(" brd ff:ff:ff:ff:ff:ff\n");
  if (!link) {
    const uint32_t broadcast = address_value(hw.ipv4) | ~prefix_mask(hw.prefix);
    out.append("    inet ")
        .append(hw.ipv4)
        .append("/")
        .append(std::to_string(hw.prefix))
        .append(" brd ")
        .append(dotted(broadcast))
        .append(" scope global ")
        .append(iface)
        .append("\n");
    out += "       valid_lft forever preferred_lft forever\n";
  }
  return out;
}

}  // namespace

CommandOutcome ip_command(const CommandCall& call) {
  auto parsed = parse_command_options("ip", call.operands, "", "", {});
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  const auto& operands = parsed->operands;
  const std::string object = operands.empty() ? std::string() : operands[0];
  const std::string action = operands.size() < 2 ? std::string("show") : operands[1];
  if (action != "show" && action != "list" && action != "s" && action != "l") {
    return CommandOutcome::finished(
        ip_error("ip: unsupported action `" + action + "`; the simulated NIC is read-only"));
  }
  Listing listing = Listing::Address;
  if (object.empty()) {
    return CommandOutcome::finished(
        ip_error("ip: missing object; try `ip addr`, `ip link` or `ip route`"));
  } else if (object == "a" || object == "addr" || object == "address") {
    listing = Listing::Address;
  } else if (object == "l" || object == "link") {
    listing = Listing::Link;
  } else if (object == "r" || object == "route") {
    listing = Listing::Route;
  } else {
    return CommandOutcome::finished(ip_error("ip: unsupported object `" + object +
                                             "`; this world models addr, link and route only"));
  }
  return CommandOutcome::output(listing_text(call.machine.hardware, listing));
}

CommandOutcome apps_command(const CommandCall& call) {
  auto parsed = parse_command_options("apps", call.operands, "j", "", k_apps_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return CommandOutcome::finished(
        usage_error_result("apps: unsupported operand `" + parsed->operands.front() + "`"));
  }
  const std::set<std::string>& apps = call.machine.installed_apps;
  if (parsed->has(U'j')) {
    json::Writer writer;
    writer.begin_array();
    for (const std::string& app : apps) writer.string(app);
    writer.end_array();
    std::string out = writer.take();
    out += '\n';
    return CommandOutcome::output(std::move(out));
  }
  std::string out;
  for (const std::string& app : apps) out.append(app).append("\n");
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
