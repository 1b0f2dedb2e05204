#pragma once
// A machine's packages: the catalog of installable versions, what is
// installed, and the receipt of the files each installation wrote.
// Installation resolves dependencies against the catalog and is all or
// nothing; every refusal has code "invalid" and a plain-text message, which
// the shell's package commands show as it is.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/error.hpp"
#include "computer/vfs.hpp"

namespace zl::computer {

struct Package {
  std::string name;
  std::string version;
  std::map<std::string, std::string> dependencies;  // name -> version constraint
  std::map<std::string, Bytes> files;               // path -> content
  std::vector<std::string> executables;             // each gets /usr/bin/<name>
  bool operator==(const Package&) const = default;
};
ZL_JSON_DECLARE(Package);

struct PackageReceipt {
  std::string version;
  std::vector<std::string> files;         // ascending
  std::vector<std::string> dependencies;  // names, ascending
  bool operator==(const PackageReceipt&) const = default;
};
ZL_JSON_DECLARE(PackageReceipt);

// name -> every constraint collected for it (all must hold)
using PackageRequests = std::map<std::string, std::vector<std::string>>;
// name -> the version chosen for it
using ChosenPackages = std::map<std::string, Package>;

struct PackageManager {
  std::map<std::string, std::string> installed;         // name -> version
  std::map<std::string, std::vector<Package>> catalog;  // newest version first
  std::map<std::string, PackageReceipt> receipts;

  // Adds a version (replacing one with the same version text) and keeps the
  // list newest first; equal keys keep their order.
  void add_to_catalog(Package package);

  // Installs "name", "name@constraint" (cut at the last "@" that is not the
  // first character), holding every other installed package at its version.
  // Returns the names installed or changed, ascending. All or nothing: on a
  // refusal the file system and the records are left as they were. An
  // executable must be one plain name: it becomes a file of /usr/bin.
  Result<std::vector<std::string>> install(std::string_view request, Vfs& vfs,
                                           std::string_view owner, uint64_t now);

  // Depth-first search with backtracking for a chosen package per request
  // name meeting all its constraints.
  static Result<ChosenPackages> resolve(const std::map<std::string, std::vector<Package>>& catalog,
                                        const PackageRequests& requests,
                                        const ChosenPackages& chosen);

  // Removes an installed package's files (directories stay); refused while
  // another receipt depends on it.
  Result<void> uninstall(std::string_view name, Vfs& vfs);

  bool operator==(const PackageManager&) const = default;
};
ZL_JSON_DECLARE(PackageManager);

// The content of /usr/bin/<executable> for a package: the marker line, the
// package name and the executable name, one per line.
Bytes launcher_script(std::string_view package, std::string_view executable);

}  // namespace zl::computer
