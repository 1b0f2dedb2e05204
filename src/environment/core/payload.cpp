#include "environment/core/payload.hpp"

#include <algorithm>

#include "applications/app_catalog.hpp"
#include "computer/computer.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/home_folders.hpp"

namespace zl::environment::inline core {

namespace {

constexpr std::string_view k_macos_folders[] = {"Desktop", "Documents", "Downloads", "Movies",
                                                "Music",   "Pictures",  "Public"};
constexpr std::string_view k_windows_folders[] = {"Desktop", "Documents", "Downloads",
                                                  "Music",   "Pictures",  "Videos"};
constexpr std::string_view k_ubuntu_folders[] = {"Desktop",  "Documents", "Downloads", "Music",
                                                 "Pictures", "Public",    "Templates", "Videos"};

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

Result<std::optional<std::string>> gesture_target(std::string_view target) {
  return std::optional<std::string>(std::string(target));
}

int64_t payload_delta(const Json& payload, std::string_view key) {
  if (!payload.is_object()) return 0;
  const auto it = payload.find(key);
  if (it == payload.end()) return 0;
  const std::optional<int64_t> value = integer_argument(*it);
  return value ? std::clamp<int64_t>(*value, -100000, 100000) : 0;
}

bool read_modifiers(const Json& payload, std::string_view name) {
  if (!payload.is_object()) return false;
  const auto it = payload.find("modifiers");
  if (it == payload.end() || !it->is_array()) return false;
  return std::ranges::any_of(*it, [&](const Json& element) {
    return element.is_string() &&
           equal_ignoring_ascii_case(element.get_ref<const std::string&>(), name);
  });
}

std::string file_error_text(SimError error) {
  switch (error.code) {
    case ErrorCode::quota:
    case ErrorCode::no_space:
      return "there is not enough space";
    case ErrorCode::denied:
      return "you don't have permission";
    case ErrorCode::not_found:
      return "the file or its folder does not exist";
    default:
      break;
  }
  return "the file could not be accessed";
}

std::span<const std::string_view> standard_folder_names(applications::OsFamily family) {
  switch (family) {
    case applications::OsFamily::macos:
      return k_macos_folders;
    case applications::OsFamily::windows:
      return k_windows_folders;
    case applications::OsFamily::ubuntu:
      return k_ubuntu_folders;
    case applications::OsFamily::ios:
    case applications::OsFamily::android:
      break;
  }
  return {};
}

std::vector<std::string> home_folders(applications::OsFamily family, std::string_view home,
                                      const computer::Computer& computer) {
  environment::HomeFolderFilter filter;
  for (std::string_view name : standard_folder_names(family)) filter.candidates.emplace_back(name);
  filter.home = home;
  filter.vfs = &computer.vfs;
  std::vector<std::string> out;
  while (std::optional<std::string> name = environment::present_home_folders(filter))
    out.push_back(std::move(*name));
  return out;
}

}  // namespace zl::environment::inline core
