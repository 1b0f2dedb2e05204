#pragma once
// Checks that a definition read from JSON describes a sound world.

#include <string_view>

#include "common/error.hpp"
#include "protocol/definition.hpp"

namespace zl::protocol {

// Nothing, or the first failing check as code "invalid".
Result<void> validate_definition(const WorldDefinition& definition);

// The first profile whose id equals `id` byte for byte, or "not_found",
// "profile <id>".
Result<const OsProfile*> find_profile(const WorldDefinition& definition, std::string_view id);

// True when the text holds nothing but white space (Unicode White_Space).
bool is_blank(std::string_view text);

}  // namespace zl::protocol
