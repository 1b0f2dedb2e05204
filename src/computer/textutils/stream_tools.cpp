// The stream tools' table.

#include "computer/textutils/stream_tools.hpp"

#include <array>

namespace zl::textutils {

namespace {

constexpr std::array<TextTool, 10> k_stream_tools = {{
    {"basename", run_basename},
    {"printf", run_printf},
    {"readlink", run_readlink},
    {"realpath", run_readlink},
    {"seq", run_seq},
    {"shuf", run_shuf},
    {"sort", run_sort},
    {"tee", run_tee},
    {"xargs", run_xargs},
    {"yes", run_yes},
}};

}  // namespace

std::span<const TextTool> stream_tools() { return k_stream_tools; }

}  // namespace zl::textutils
