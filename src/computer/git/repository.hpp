#pragma once
// The repository record of the machine's git and its state file.
//
// Everything git knows about one repository lives in one record, kept as one
// compact JSON document at "<root>/.git/state.json": the current branch, the
// refs, every commit with the full contents of its files, the staging index,
// the remotes and the configuration. A command loads the whole record, works
// on it in memory and writes the whole record back.
//
// Every map is ordered by the bytes of its keys; that order is the order of
// writing, listing, hashing and checking.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec_fwd.hpp"

namespace zl::computer {
struct Computer;
}

namespace zl::git {

// Failures of the git model are plain texts; the git command reports them.
template <class T>
using GitResult = std::expected<T, std::string>;

// Repository-relative path ("/" between components, no leading "/") to content.
using Tree = std::map<std::string, std::vector<uint8_t>>;

struct Commit {
  std::vector<std::string> parents;  // first parent first; empty for a root commit
  Tree files;                        // the whole tree, not a list of changes
  std::string message;
  std::string author;
  uint64_t tick = 0;  // the committing command's time value
  bool operator==(const Commit&) const = default;
};
ZL_JSON_DECLARE(Commit);

// The exchange form of a commit: the same fields with file contents as text.
// Its compact JSON text is what a commit identifier is the digest of.
struct WireCommit {
  std::vector<std::string> parents;
  std::map<std::string, std::string> files;
  std::string message;
  std::string author;
  uint64_t tick = 0;
  // The identity text: compact JSON, members in field order.
  std::string serialize() const;
  bool operator==(const WireCommit&) const = default;
};
ZL_JSON_DECLARE(WireCommit);

struct Repository {
  std::string branch = "main";
  // Local branches under their bare name; remote-tracking refs as
  // "<remote>/<branch>".
  std::map<std::string, std::string> refs;
  std::map<std::string, Commit> commits;  // keyed by identifier
  Tree index;
  std::map<std::string, std::string> remotes;  // name -> URL
  std::map<std::string, std::string> config;   // key -> value ("user.name")
  bool operator==(const Repository&) const = default;
};
ZL_JSON_DECLARE(Repository);

// "<root>/.git" and "<root>/.git/state.json", appended as text (also to "/").
std::string state_dir(std::string_view root);
std::string state_file(std::string_view root);

// The repository root at or above `start`: the first directory whose state
// file the current user can read. Fails with "not a git repository".
GitResult<std::string> find_repository(const computer::Computer& machine, std::string_view start);

// Parses a state file; a failure is the reader's message with
// " at line L column C".
GitResult<Repository> load_repository(std::string_view bytes);
GitResult<Repository> load_repository(std::span<const uint8_t> bytes);

// The state file's exact bytes: compact, fields in stored order, maps in key
// order, contents as arrays of byte values.
std::string write_repository(const Repository& repository);

// Creates "<root>/.git" and replaces the state file, as the machine's current
// user with `time` as file time. Fails with the file-system error's display text.
GitResult<void> save_repository(computer::Computer& machine, std::string_view root,
                                const Repository& repository, uint64_t time);

}  // namespace zl::git
