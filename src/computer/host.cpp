#include "computer/host.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "common/arith.hpp"
#include "common/ascii.hpp"
#include "computer/path.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/runner.hpp"

namespace zl::computer {

namespace {

std::unexpected<FsErrorKind> fs_fail(FsErrorKind kind) { return std::unexpected(kind); }
std::unexpected<FsErrorKind> fs_fail(const VfsError& error) {
  return std::unexpected(fs_error_kind(error));
}

// The time a kernel call took: known only when both readings are, and never
// negative.
uint64_t elapsed_between(std::optional<uint64_t> t0, std::optional<uint64_t> t1) {
  if (!t0 || !t1 || *t1 < *t0) return 0;
  return *t1 - *t0;
}

}  // namespace

FsErrorKind fs_error_kind(const VfsError& error) {
  switch (error.kind) {
    case VfsError::Kind::NotFound:
      return FsErrorKind::NotFound;
    case VfsError::Kind::AlreadyExists:
      return FsErrorKind::AlreadyExists;
    case VfsError::Kind::NotADirectory:
      return FsErrorKind::NotADirectory;
    case VfsError::Kind::IsADirectory:
      return FsErrorKind::IsADirectory;
    case VfsError::Kind::DirectoryNotEmpty:
      return FsErrorKind::DirectoryNotEmpty;
    case VfsError::Kind::PermissionDenied:
      return FsErrorKind::PermissionDenied;
    case VfsError::Kind::TooManySymlinks:
    case VfsError::Kind::InvalidPath:
      return FsErrorKind::InvalidInput;
  }
  return FsErrorKind::InvalidInput;
}

NetError network_error_kind(const SimError& error) {
  using C = ErrorCode;
  using K = NetErrorKind;
  static constexpr std::pair<ErrorCode, NetErrorKind> k_by_code[] = {
      {C::dns, K::Dns},
      {C::not_found, K::ConnectionRefused},
      {C::connection_refused, K::ConnectionRefused},
      {C::unreachable, K::HostUnreachable},
      {C::timeout, K::TimedOut},
      {C::denied, K::PermissionDenied},
      {C::network_denied, K::PermissionDenied},
      {C::packet_loss, K::ConnectionReset},
      {C::would_block, K::ConnectionReset},
      {C::invalid, K::InvalidInput},
      {C::unavailable, K::NetworkUnreachable},
  };
  for (const auto& [code, kind] : k_by_code) {
    if (code == error.code) return NetError{error.message, kind};
  }
  // Any other code: an adapter that says it is unavailable, else a reset.
  const bool unavailable = error.message.find("unavailable") != std::string::npos;
  return NetError{error.message, unavailable ? K::NetworkUnreachable : K::ConnectionReset};
}

uint64_t splitmix64_next(uint64_t& state) {
  state += 0x9e3779b97f4a7c15ULL;  // wrapping
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::string shell_quote(std::string_view argument) {
  const auto plain = [](char c) {
    return is_ascii_alnum(c) || std::string_view("@%+=:,./-_").find(c) != std::string_view::npos;
  };
  if (!argument.empty() && std::all_of(argument.begin(), argument.end(), plain)) {
    return std::string(argument);
  }
  std::string out = "'";
  for (const char c : argument) {
    if (c == '\'') {
      out += "'\"'\"'";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

ComputerHost::ComputerHost(Computer& computer, shell::KernelHost& kernel, uint64_t now)
    : working_dir(computer.cwd), now(now), computer_(computer), kernel_(kernel) {
  const auto listed = computer.processes.list();
  pid = listed.empty() ? 1 : listed.back().pid;
}

FsResult<Bytes> ComputerHost::read_file(std::string_view path) {
  const std::string full = normalize_path(working_dir, path);
  Vfs& vfs = computer_.vfs;
  const auto meta = vfs.metadata(full, true);
  if (!meta) return fs_fail(meta.error());
  if (meta->is_dir) return fs_fail(FsErrorKind::IsADirectory);
  if (auto r = vfs.check_access(full, computer_.user, true, false, false); !r) {
    return fs_fail(r.error());
  }
  auto content = vfs.read_file(full);
  if (!content) return fs_fail(content.error());
  return std::move(*content);
}

FsResult<void> ComputerHost::write_file(std::string_view path, const Bytes& data, bool append) {
  const std::string full = normalize_path(working_dir, path);
  Vfs& vfs = computer_.vfs;
  // A missing file is the common case here; the write itself reports real trouble.
  if (const auto meta = vfs.metadata(full, true); meta && meta->is_dir) {
    return fs_fail(FsErrorKind::IsADirectory);
  }
  const auto written = append ? vfs.append_as_user(full, data, computer_.user, now)
                              : vfs.write_file(full, data, computer_.user, now);
  if (!written) return fs_fail(written.error());
  return {};
}

FsResult<HostStat> ComputerHost::stat_of(std::string_view path, bool follow) {
  const auto meta = computer_.vfs.metadata(normalize_path(working_dir, path), follow);
  if (!meta) return fs_fail(meta.error());
  HostStat out;
  out.owner = meta->owner;
  out.size = meta->size;
  out.modified_us = saturating_add(meta->modified, k_epoch_offset_us);
  out.inode = meta->inode;
  out.mode = meta->mode & 07777;
  out.links = meta->links;
  out.is_dir = meta->is_dir;
  out.is_symlink = meta->is_symlink;
  return out;
}

FsResult<HostStat> ComputerHost::stat(std::string_view path) { return stat_of(path, true); }
FsResult<HostStat> ComputerHost::lstat(std::string_view path) { return stat_of(path, false); }

FsResult<std::vector<std::string>> ComputerHost::read_dir(std::string_view path) {
  const std::string full = normalize_path(working_dir, path);
  Vfs& vfs = computer_.vfs;
  const auto meta = vfs.metadata(full, true);
  if (!meta) return fs_fail(meta.error());
  if (!meta->is_dir) return fs_fail(FsErrorKind::NotADirectory);
  if (auto r = vfs.check_access(full, computer_.user, true, false, true); !r) {
    return fs_fail(r.error());
  }
  auto names = vfs.read_dir(full);
  if (!names) return fs_fail(names.error());
  std::sort(names->begin(), names->end());
  return std::move(*names);
}

FsResult<void> ComputerHost::mkdir(std::string_view path, bool parents) {
  const std::string full = normalize_path(working_dir, path);
  Vfs& vfs = computer_.vfs;
  if (vfs.resolve(full, true)) return fs_fail(FsErrorKind::AlreadyExists);
  if (!parents) {
    const size_t slash = full.rfind('/');
    const std::string parent =
        slash == 0 || slash == std::string::npos ? "/" : full.substr(0, slash);
    const auto meta = vfs.metadata(parent, true);
    if (!meta) return fs_fail(FsErrorKind::NotFound);
    if (!meta->is_dir) return fs_fail(FsErrorKind::NotADirectory);
  }
  if (auto r = vfs.create_dir_all(full, computer_.user, now); !r) return fs_fail(r.error());
  return {};
}

FsResult<void> ComputerHost::remove(std::string_view path, bool recursive) {
  const auto r = computer_.vfs.remove(normalize_path(working_dir, path), recursive, computer_.user);
  if (!r) return fs_fail(r.error());
  return {};
}

FsResult<void> ComputerHost::rename(std::string_view from, std::string_view to) {
  const auto r = computer_.vfs.rename(normalize_path(working_dir, from),
                                      normalize_path(working_dir, to), computer_.user);
  if (!r) return fs_fail(r.error());
  return {};
}

std::string ComputerHost::cwd() { return working_dir; }

FsResult<void> ComputerHost::chdir(std::string_view path) {
  const std::string full = normalize_path(working_dir, path);
  Vfs& vfs = computer_.vfs;
  const auto meta = vfs.metadata(full, true);
  if (!meta) return fs_fail(meta.error());
  if (!meta->is_dir) return fs_fail(FsErrorKind::NotADirectory);
  if (auto r = vfs.check_access(full, computer_.user, true, false, true); !r) {
    return fs_fail(r.error());
  }
  if (auto r = vfs.read_dir(full); !r) return fs_fail(r.error());
  working_dir = full;
  return {};
}

std::string ComputerHost::resolve_path(std::string_view path) {
  return normalize_path(working_dir, path);
}

uint64_t ComputerHost::now_us() { return saturating_add(now, k_epoch_offset_us); }

uint64_t ComputerHost::random_u64() {
  if (!random_state) random_state = kernel_.entropy();
  return splitmix64_next(*random_state);
}

std::string ComputerHost::user_name() { return computer_.user; }
std::string ComputerHost::hostname() { return computer_.id; }
uint64_t ComputerHost::process_id() { return pid; }
std::string ComputerHost::os_family() { return computer_.os_family; }

HostNetResult<HostHttpResponse> ComputerHost::http_request(const HostHttpRequest& request) {
  protocol::HttpRequest outgoing;
  outgoing.method = request.method;
  outgoing.url = request.url;
  outgoing.body = request.body;
  for (const auto& [name, value] : request.headers) {
    const auto [it, inserted] = outgoing.headers.try_emplace(ascii_lower(name), value);
    if (!inserted) it->second += ", " + value;
  }
  const auto t0 = kernel_.now();
  auto answer = kernel_.request(outgoing);
  const auto t1 = kernel_.now();
  const uint64_t elapsed = elapsed_between(t0, t1);
  if (!answer) return std::unexpected(network_error_kind(answer.error()));
  // The exchange has happened (and changed the services) even when it took too long.
  if (request.timeout_us && elapsed > *request.timeout_us) {
    return std::unexpected(NetError{request.url + " timed out", NetErrorKind::TimedOut});
  }
  HostHttpResponse out;
  out.headers.assign(answer->headers.begin(), answer->headers.end());
  out.body = std::move(answer->body);
  out.elapsed_us = elapsed;
  out.status = answer->status;
  return out;
}

HostNetResult<std::string> ComputerHost::resolve_host(std::string_view name) {
  auto addresses = kernel_.resolve(name);
  if (!addresses) {
    return std::unexpected(network_error_kind(addresses.error()));
  }
  // A name always resolves to at least one address; an empty answer is read
  // as a failed lookup rather than an empty address.
  if (addresses->empty()) {
    return std::unexpected(NetError{"no address for " + std::string(name), NetErrorKind::Dns});
  }
  return std::move(addresses->front());
}

HostNetResult<TcpConnection> ComputerHost::tcp_connect(std::string_view host, uint16_t port) {
  const auto t0 = kernel_.now();
  auto peer = kernel_.tcp_probe(host, port);
  const auto t1 = kernel_.now();
  if (!peer) return std::unexpected(network_error_kind(peer.error()));
  TcpConnection out;
  out.local_address = peer->starts_with("127.") ? "127.0.0.1" : computer_.hardware.ipv4;
  out.peer_address = std::move(*peer);
  out.elapsed_us = elapsed_between(t0, t1);
  out.port = port;
  out.local_port = static_cast<uint16_t>((32769 + pid % 20000 + port_counter) % 65536);
  ++port_counter;  // u16: wraps at 65536
  return out;
}

std::string ComputerHost::local_address() { return computer_.hardware.ipv4; }

FsResult<CommandOutput> ComputerHost::run_command(const CommandRequest& request) {
  Computer& machine = computer_;
  const auto* args = std::get_if<std::vector<std::string>>(&request.command);
  if (args != nullptr && args->empty()) return fs_fail(FsErrorKind::NotFound);

  // The child sees its own directory and environment; the machine gets its
  // own back whatever the child did (cd, export) or however the run ended.
  const std::string dir = request.cwd ? normalize_path(working_dir, *request.cwd) : working_dir;
  std::string saved_cwd = std::exchange(machine.cwd, dir);
  std::map<std::string, std::string> saved_env = machine.env;
  if (request.env) {
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : *request.env)
      env.insert_or_assign(name, value);  // a later entry wins
    machine.env = std::move(env);
  }
  const auto restore = [&] {
    machine.cwd = std::move(saved_cwd);
    machine.env = std::move(saved_env);
  };

  std::string line;
  if (args != nullptr) {
    if (!shell::find_in_path(machine, args->front())) {
      restore();
      return fs_fail(FsErrorKind::NotFound);
    }
    for (size_t i = 0; i < args->size(); ++i) {
      if (i > 0) line += ' ';
      line += shell_quote((*args)[i]);
    }
  } else {
    line = std::get<std::string>(request.command);
  }

  if (request.cwd) {
    const auto meta = machine.vfs.metadata(dir, true);
    if (!meta || !meta->is_dir) {
      restore();
      return fs_fail(meta ? FsErrorKind::NotADirectory : FsErrorKind::NotFound);
    }
  }

  const uint64_t noted = machine.script_time_us;
  const uint32_t child_depth = saturate_to<uint32_t>(saturating_add(depth, uint64_t{1}));
  shell::ExecResult result =
      shell::run_command_line(machine, line, now, kernel_, child_depth,
                              std::string(request.input.begin(), request.input.end()));
  restore();
  // The child's usage is reported here; the script's own run adds it once.
  const uint64_t after = machine.script_time_us;
  machine.script_time_us = noted;

  CommandOutput out;
  out.stdout = std::move(result.stdout);
  out.stderr = std::move(result.stderr);
  out.elapsed_us = after > noted ? after - noted : 0;
  out.status = result.exit_code;
  return out;
}

uint64_t ComputerHost::entropy_u64() { return kernel_.entropy(); }

}  // namespace zl::computer
