#pragma once
// The one door through which the interpreters reach a machine: a fixed table
// of 23 operations (files, clock, randomness, identity, network, child
// commands), and ComputerHost, the machine's implementation for one run of a
// script. File failures cross as a kind only, network failures as a message
// and a kind; nothing here fails with an exception on script input.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "computer/computer.hpp"
#include "computer/fs_errors.hpp"
#include "computer/shell/exec.hpp"

namespace zl::computer {

// Script time counts from 2026-09-17 09:00:00 UTC at world time 0.
inline constexpr uint64_t k_epoch_offset_us = 1789635600000000;

// Codes 0-6 are fixed: recorded journals store them.
enum class FsErrorKind : uint8_t {
  NotFound = 0,
  AlreadyExists = 1,
  NotADirectory = 2,
  IsADirectory = 3,
  DirectoryNotEmpty = 4,
  PermissionDenied = 5,
  InvalidInput = 6,
};
FsErrorKind fs_error_kind(const VfsError& error);

// Codes 0-7 are fixed: recorded journals store them.
enum class NetErrorKind : uint8_t {
  Dns = 0,
  ConnectionRefused = 1,
  HostUnreachable = 2,
  TimedOut = 3,
  PermissionDenied = 4,
  ConnectionReset = 5,
  InvalidInput = 6,
  NetworkUnreachable = 7,
};

struct NetError {
  std::string message;
  NetErrorKind kind = NetErrorKind::ConnectionReset;
  bool operator==(const NetError&) const = default;
};

template <class T>
using FsResult = std::expected<T, FsErrorKind>;
template <class T>
using HostNetResult = std::expected<T, NetError>;

// The kind of a kernel network failure; the code is dropped, the message kept.
NetError network_error_kind(const SimError& error);

struct HostStat {
  std::string owner;
  uint64_t size = 0;
  uint64_t modified_us = 0;  // since the Unix epoch
  uint64_t inode = 0;
  uint32_t mode = 0;  // the 12 permission bits
  uint32_t links = 0;
  bool is_dir = false;
  bool is_symlink = false;
  bool operator==(const HostStat&) const = default;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HostHttpRequest {
  std::optional<uint64_t> timeout_us;
  std::string method;
  std::string url;
  HeaderList headers;  // in the script's order
  Bytes body;
};

struct HostHttpResponse {
  HeaderList headers;  // ascending by name
  Bytes body;
  uint64_t elapsed_us = 0;
  uint16_t status = 0;
  bool operator==(const HostHttpResponse&) const = default;
};

struct TcpConnection {
  std::string peer_address;
  std::string local_address;
  uint64_t elapsed_us = 0;
  uint16_t port = 0;
  uint16_t local_port = 0;
  bool operator==(const TcpConnection&) const = default;
};

struct CommandRequest {
  // A command line, or an argument list whose first word is the program.
  std::variant<std::string, std::vector<std::string>> command;
  Bytes input;
  std::optional<std::string> cwd;
  std::optional<HeaderList> env;  // name and value pairs
};

struct CommandOutput {
  std::string stdout;
  std::string stderr;
  uint64_t elapsed_us = 0;
  int32_t status = 0;
  bool operator==(const CommandOutput&) const = default;
};

// The operations in slot order; wrappers (the journal) keep the same order.
// Paths are as the script gave them, made absolute against the host's
// working directory.
class HostInterface {
 public:
  virtual ~HostInterface() = default;
  virtual FsResult<Bytes> read_file(std::string_view path) = 0;  // 1
  virtual FsResult<void> write_file(std::string_view path, const Bytes& data,
                                    bool append) = 0;                                        // 2
  virtual FsResult<HostStat> stat(std::string_view path) = 0;                                // 3
  virtual FsResult<HostStat> lstat(std::string_view path) = 0;                               // 4
  virtual FsResult<std::vector<std::string>> read_dir(std::string_view path) = 0;            // 5
  virtual FsResult<void> mkdir(std::string_view path, bool parents) = 0;                     // 6
  virtual FsResult<void> remove(std::string_view path, bool recursive) = 0;                  // 7
  virtual FsResult<void> rename(std::string_view from, std::string_view to) = 0;             // 8
  virtual std::string cwd() = 0;                                                             // 9
  virtual FsResult<void> chdir(std::string_view path) = 0;                                   // 10
  virtual std::string resolve_path(std::string_view path) = 0;                               // 11
  virtual uint64_t now_us() = 0;                                                             // 12
  virtual uint64_t random_u64() = 0;                                                         // 13
  virtual std::string user_name() = 0;                                                       // 14
  virtual std::string hostname() = 0;                                                        // 15
  virtual uint64_t process_id() = 0;                                                         // 16
  virtual std::string os_family() = 0;                                                       // 17
  virtual HostNetResult<HostHttpResponse> http_request(const HostHttpRequest& request) = 0;  // 18
  virtual HostNetResult<std::string> resolve_host(std::string_view name) = 0;                // 19
  virtual HostNetResult<TcpConnection> tcp_connect(std::string_view host,
                                                   uint16_t port) = 0;             // 20
  virtual std::string local_address() = 0;                                         // 21
  virtual FsResult<CommandOutput> run_command(const CommandRequest& request) = 0;  // 22
  virtual uint64_t entropy_u64() = 0;                                              // 23
};

// The machine's host for one script run. It borrows the machine and the
// kernel host for the run; its working directory, random state and port
// counter are its own and die with it.
class ComputerHost final : public HostInterface {
 public:
  // Starts in the machine's working directory; reports as its pid the
  // largest listed pid (1 when none).
  ComputerHost(Computer& computer, shell::KernelHost& kernel, uint64_t now);

  std::optional<uint64_t> random_state;
  std::string working_dir;
  uint64_t now = 0;
  uint64_t pid = 1;
  uint64_t depth = 0;
  uint16_t port_counter = 0;

  FsResult<Bytes> read_file(std::string_view path) override;
  FsResult<void> write_file(std::string_view path, const Bytes& data, bool append) override;
  FsResult<HostStat> stat(std::string_view path) override;
  FsResult<HostStat> lstat(std::string_view path) override;
  FsResult<std::vector<std::string>> read_dir(std::string_view path) override;
  FsResult<void> mkdir(std::string_view path, bool parents) override;
  FsResult<void> remove(std::string_view path, bool recursive) override;
  FsResult<void> rename(std::string_view from, std::string_view to) override;
  std::string cwd() override;
  FsResult<void> chdir(std::string_view path) override;
  std::string resolve_path(std::string_view path) override;
  uint64_t now_us() override;
  uint64_t random_u64() override;
  std::string user_name() override;
  std::string hostname() override;
  uint64_t process_id() override;
  std::string os_family() override;
  HostNetResult<HostHttpResponse> http_request(const HostHttpRequest& request) override;
  HostNetResult<std::string> resolve_host(std::string_view name) override;
  HostNetResult<TcpConnection> tcp_connect(std::string_view host, uint16_t port) override;
  std::string local_address() override;
  FsResult<CommandOutput> run_command(const CommandRequest& request) override;
  uint64_t entropy_u64() override;

 private:
  FsResult<HostStat> stat_of(std::string_view path, bool follow);
  Computer& computer_;
  shell::KernelHost& kernel_;
};

// One splitmix64 step: advances the state and answers the mixed value.
uint64_t splitmix64_next(uint64_t& state);

// The argument as the shell reads it back as one word: unchanged when it is
// non-empty and plain, else single-quoted.
std::string shell_quote(std::string_view argument);

}  // namespace zl::computer
