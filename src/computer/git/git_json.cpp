// The JSON forms of the git records. Fields are listed in stored order: that
// is the order of the state file and of a commit's identity text; a push body
// writes the same records with sorted member names instead.

#include "common/codec.hpp"
#include "computer/git/identity.hpp"
#include "computer/git/repository.hpp"

namespace zl::git {

using json::field;
using json::required;

ZL_JSON_RECORD(Commit, "Commit", field<&Commit::parents>("parents", required),
               field<&Commit::files>("files", required),
               field<&Commit::message>("message", required),
               field<&Commit::author>("author", required), field<&Commit::tick>("tick", required))

ZL_JSON_RECORD(WireCommit, "WireCommit", field<&WireCommit::parents>("parents", required),
               field<&WireCommit::files>("files", required),
               field<&WireCommit::message>("message", required),
               field<&WireCommit::author>("author", required),
               field<&WireCommit::tick>("tick", required))

// A state file written before the configuration existed has no "config".
ZL_JSON_RECORD(Repository, "Repository", field<&Repository::branch>("branch", required),
               field<&Repository::refs>("refs", required),
               field<&Repository::commits>("commits", required),
               field<&Repository::index>("index", required),
               field<&Repository::remotes>("remotes", required),
               field<&Repository::config>("config"))

ZL_JSON_RECORD(Remote, "Remote", field<&Remote::refs>("refs", required),
               field<&Remote::objects>("objects", required))

std::string WireCommit::serialize() const { return json::write_text(*this); }

}  // namespace zl::git
