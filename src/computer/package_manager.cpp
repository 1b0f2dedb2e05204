#include "computer/package_manager.hpp"

#include <algorithm>

#include "common/error.hpp"
#include "computer/package_version.hpp"
#include "computer/path.hpp"
#include "protocol/validate.hpp"

namespace zl::computer {

namespace {

std::unexpected<SimError> refusal(std::string message) {
  return fail(ErrorCode::invalid, std::move(message));
}

bool meets_all(const Package& package, const std::vector<std::string>& constraints) {
  return std::all_of(constraints.begin(), constraints.end(), [&](const std::string& c) {
    return packages::version_matches(package.version, c);
  });
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

std::string parent_of_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "/";
  const std::string parent = path.substr(0, slash);
  return parent.empty() ? "/" : parent;
}

}  // namespace

Bytes launcher_script(std::string_view package, std::string_view executable) {
  const std::string text =
      "#!qx-package\n" + std::string(package) + "\n" + std::string(executable) + "\n";
  return Bytes(text.begin(), text.end());
}

void PackageManager::add_to_catalog(Package package) {
  std::vector<Package>& versions = catalog[package.name];
  std::erase_if(versions, [&](const Package& p) { return p.version == package.version; });
  versions.push_back(std::move(package));
  std::stable_sort(versions.begin(), versions.end(), [](const Package& a, const Package& b) {
    return packages::version_greater(a.version, b.version);
  });
}

Result<ChosenPackages> PackageManager::resolve(
    const std::map<std::string, std::vector<Package>>& catalog, const PackageRequests& requests,
    const ChosenPackages& chosen) {
  const std::pair<const std::string, std::vector<std::string>>* open = nullptr;
  for (const auto& entry : requests) {
    const auto picked = chosen.find(entry.first);
    if (picked == chosen.end() || !meets_all(picked->second, entry.second)) {
      open = &entry;
      break;
    }
  }
  if (open == nullptr) return chosen;
  const std::string& name = open->first;
  if (chosen.contains(name)) return refusal("conflicting dependency: " + name);
  const auto candidates = catalog.find(name);
  if (candidates == catalog.end()) return refusal("package not found: " + name);

  for (const Package& candidate : candidates->second) {
    if (!meets_all(candidate, open->second)) continue;
    ChosenPackages next_chosen = chosen;
    next_chosen.emplace(name, candidate);
    PackageRequests next_requests = requests;
    for (const auto& [dependency, constraint] : candidate.dependencies) {
      next_requests[dependency].push_back(constraint);
    }
    // A failure below only sends the search on to the next candidate.
    if (auto solved = resolve(catalog, next_requests, next_chosen)) return solved;
  }
  return refusal("no compatible version for " + name + ": " + join(open->second, ", "));
}

Result<std::vector<std::string>> PackageManager::install(std::string_view request, Vfs& vfs,
                                                         std::string_view owner, uint64_t now) {
  std::string name(request);
  std::string constraint = "*";
  if (const size_t at = request.rfind('@'); at != std::string_view::npos && at != 0) {
    name = std::string(request.substr(0, at));
    constraint = std::string(request.substr(at + 1));
  }

  PackageRequests requests{{name, {constraint}}};
  for (const auto& [other, version] : installed) {
    if (other != name) requests[other].push_back("=" + version);
  }
  const ChosenPackages chosen = ZL_TRY(resolve(catalog, requests, {}));

  // Working copies: the file system shares its nodes until the first write.
  Vfs work = vfs;
  auto work_installed = installed;
  auto work_receipts = receipts;
  std::vector<std::string> changed;

  for (const auto& [package_name, package] : chosen) {
    if (const auto it = work_installed.find(package_name);
        it != work_installed.end() && it->second == package.version) {
      continue;
    }

    std::map<std::string, Bytes> file_set = package.files;
    for (const std::string& executable : package.executables) {
      // A name such as "../../home/u/notes" would write its launcher outside
      // /usr/bin, over a file of the machine. An empty name is left to fail
      // on the folder /usr/bin itself.
      if (!executable.empty() && !protocol::is_plain_name(executable)) {
        return refusal("invalid executable name: " + executable);
      }
      file_set.try_emplace("/usr/bin/" + executable, launcher_script(package_name, executable));
    }

    for (const auto& [path, content] : file_set) {
      for (const auto& [other, receipt] : work_receipts) {
        if (other == package_name) continue;
        if (std::find(receipt.files.begin(), receipt.files.end(), path) != receipt.files.end()) {
          return refusal("file conflict: " + path + " owned by " + other);
        }
      }
    }

    if (const auto old = work_receipts.find(package_name); old != work_receipts.end()) {
      for (const std::string& path : old->second.files) {
        if (file_set.contains(path) || !work.resolve(path, true)) continue;
        if (auto removed = work.unlink(path, false); !removed) {
          return refusal(removed.error().display());
        }
      }
    }

    for (const auto& [path, content] : file_set) {
      if (auto r = work.put_dir_all(parent_of_path(path), owner, now); !r) {
        return refusal(r.error().display());
      }
      if (auto r = work.put_file(path, content, owner, now); !r) {
        return refusal(r.error().display());
      }
      if (path.size() >= 9 && path.starts_with("/usr/bin/")) {
        const auto id = work.resolve(path, true);
        if (!id) return refusal(id.error().display());
        work.node_mut(*id).mode = 0755;
      }
    }

    PackageReceipt receipt;
    receipt.version = package.version;
    for (const auto& [path, content] : file_set) receipt.files.push_back(path);
    for (const auto& [dependency, c] : package.dependencies) {
      receipt.dependencies.push_back(dependency);
    }
    work_receipts.insert_or_assign(package_name, std::move(receipt));
    work_installed.insert_or_assign(package_name, package.version);
    changed.push_back(package_name);
  }

  vfs = std::move(work);
  installed = std::move(work_installed);
  receipts = std::move(work_receipts);
  return changed;
}

Result<void> PackageManager::uninstall(std::string_view name, Vfs& vfs) {
  std::vector<std::string> dependants;
  for (const auto& [other, receipt] : receipts) {
    if (std::find(receipt.dependencies.begin(), receipt.dependencies.end(), name) !=
        receipt.dependencies.end()) {
      dependants.push_back(other);  // receipts are walked in name order: ascending, once each
    }
  }
  if (!dependants.empty()) return refusal("required by " + join(dependants, ", "));
  const auto receipt = receipts.find(std::string(name));
  if (receipt == receipts.end()) return refusal("package not installed");

  Vfs work = vfs;
  for (const std::string& path : receipt->second.files) {
    if (!work.resolve(path, true)) continue;
    if (auto removed = work.unlink(path, false); !removed) {
      return refusal(removed.error().display());
    }
  }
  vfs = std::move(work);
  installed.erase(std::string(name));
  receipts.erase(receipt);
  return {};
}

}  // namespace zl::computer
