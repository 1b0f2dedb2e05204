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

// An IPv4 or IPv6 address literal, or a DNS host name: at most 253 bytes
// (one trailing dot aside) of dot-separated labels of 1 to 63 ASCII letters,
// digits and hyphens, none beginning or ending with a hyphen.
bool is_valid_host(std::string_view text);

// True when the text holds nothing but white space (Unicode White_Space).
bool is_blank(std::string_view text);

// Whether the text names one entry that stays inside whatever folder it is
// joined to: not empty, not "." or "..", and no slash, backslash or NUL byte.
// A computer's user names its home folder and a package its program file.
bool is_plain_name(std::string_view name);

}  // namespace zl::protocol
