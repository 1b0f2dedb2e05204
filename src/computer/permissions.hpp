#pragma once
// Who may do what with a node. Users are plain names with no database
// behind them: "root" (exactly) may do everything; every user belongs to the
// group "users" and to the group named after the user. The first class that
// applies decides, owner before group before other, even when a later class
// would grant more.

#include <cstdint>
#include <string_view>

#include "computer/vfs_inode.hpp"

namespace zl::computer {

inline constexpr std::string_view k_superuser = "root";

inline bool is_superuser(std::string_view user) { return user == k_superuser; }

// The three bits (read 4, write 2, execute 1) of the user's class on the node.
uint16_t class_bits(const Inode& node, std::string_view user);

// The bits a request for these rights needs.
constexpr uint16_t requested_bits(bool read, bool write, bool execute) {
  return static_cast<uint16_t>((read ? 4 : 0) | (write ? 2 : 0) | (execute ? 1 : 0));
}

}  // namespace zl::computer
