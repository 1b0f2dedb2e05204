#include "common/ascii.hpp"
#include "computer/path.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

// Any kind of node counts: the question is only whether the name leads
// somewhere, not whether what it leads to will run.
bool find_in_path(const computer::Computer& machine, std::string_view program) {
  if (program.find('/') != std::string_view::npos) {
    return machine.vfs.resolve(computer::normalize_path(machine.cwd, program), true).has_value();
  }
  if (is_known_command(ascii_lower(program))) return true;
  return first_existing_path(machine.vfs,
                             path_candidates(search_path(machine), program, machine.cwd))
      .has_value();
}

}  // namespace zl::shell
