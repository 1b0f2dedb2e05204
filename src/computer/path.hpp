#pragma once
// Absolute, normalised paths of a machine's file system.

#include <string>
#include <string_view>
#include <vector>

namespace zl::computer {

// Joins a relative path to the working directory and normalises the result:
// backslashes of the path become "/", empty and "." parts go, ".." drops the
// part before it (never above the root). A path whose second byte is ":" (a
// drive form such as C:/Users) counts as absolute. The result starts with
// "/" and ends with "/" only when it is the root. The working directory is
// used as passed.
std::string normalize_path(std::string_view cwd, std::string_view path);

// The names of a normalised path, first to last ("/" has none).
std::vector<std::string> split_path(std::string_view normalized);

// The path normalised against "/" and cut before its last "/": "/" when
// nothing is left, and "/" for "/" itself.
std::string parent_path(std::string_view path);

}  // namespace zl::computer
