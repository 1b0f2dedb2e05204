#include "protocol/headers.hpp"

#include "common/ascii.hpp"

namespace zl::protocol {

std::optional<std::string> find_header(const std::map<std::string, std::string>& headers,
                                       std::string_view name) {
  for (const auto& [stored, value] : headers) {
    if (equal_ignoring_ascii_case(stored, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> header(const HttpRequest& request, std::string_view name) {
  return find_header(request.headers, name);
}

std::optional<std::string> header(const HttpResponse& response, std::string_view name) {
  return find_header(response.headers, name);
}

}  // namespace zl::protocol
