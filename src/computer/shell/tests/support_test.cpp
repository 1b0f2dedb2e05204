#include "computer/shell/support.hpp"

#include <gtest/gtest.h>

#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

using computer::VfsError;
using testing::make_machine;

TEST(Usage, TableSharedLinesAndGenericFallback) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"tail", "Usage: head [OPTION]... [FILE]..."},
      {"sha256sum", "Usage: md5sum [OPTION]... [FILE]..."},
      {"sha1sum", "Usage: md5sum [OPTION]... [FILE]..."},
      {"unexpand", "Usage: expand [OPTION]... [FILE]..."},
      {"awk", "Usage: awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]"},
      {"xxd", "Usage: xxd [OPTION]... [FILE]"},
      {"touch", "Usage: touch [OPTION]... [FILE]..."},
      {"", "Usage:  [OPTION]... [FILE]..."},
      {"RM", "Usage: RM [OPTION]... [FILE]..."},
      {"Tail", "Usage: Tail [OPTION]... [FILE]..."},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(usage_text(name), text) << name;
}

TEST(Usage, OptionErrorsEndWithTheUsageLine) {
  const ToolOutput invalid = invalid_option_error("rm", U'z');
  EXPECT_EQ(invalid.stderr, "rm: invalid option -- 'z'\nUsage: rm [OPTION]... [FILE]...");
  EXPECT_EQ(invalid.exit_code, 2u);
  EXPECT_TRUE(invalid.stdout.empty());
  EXPECT_FALSE(invalid.stderr_final);
  EXPECT_EQ(invalid_option_error("ls", U'é').stderr,
            "ls: invalid option -- 'é'\nUsage: ls [OPTION]... [FILE]...");
  EXPECT_EQ(unrecognized_option_error("yes", "--help").stderr,
            "yes: unrecognized option '--help'\nUsage: yes [OPTION]... [FILE]...");
  EXPECT_EQ(missing_argument_error("sed", "e").stderr,
            "sed: option requires an argument -- 'e'\nUsage: sed [-n] [-E] [-i[SUFFIX]] [-e "
            "script] [-f script-file] [file ...]");
}

// ps's declaration: a handy mix of flags, valued options and long names.
constexpr LongOption k_ps_long[] = {{"json", U'j'}, {"full", U'f'},  {"user", U'u'},
                                    {"pid", U'p'},  {"every", U'e'}, {"format", U'o'},
                                    {"sort", U's'}};

std::expected<ParsedOptions, ToolOutput> ps(std::vector<std::string> args) {
  return parse_command_options("ps", args, "efAwjr", "upos", k_ps_long);
}

using Options = std::vector<std::pair<char32_t, std::optional<std::string>>>;

TEST(ParseOptions, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    Options options;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"--", "-e"}, {}, {"-e"}},
      {{"-eo", "pid"}, {{U'e', std::nullopt}, {U'o', "pid"}}, {}},
      {{"-ope"}, {{U'o', "pe"}}, {}},
      {{"-o", "-e"}, {{U'o', "-e"}}, {}},
      {{"-o", "--"}, {{U'o', "--"}}, {}},
      {{"--sort="}, {{U's', ""}}, {}},
      {{"--sort", "x", "--json"}, {{U's', "x"}, {U'j', std::nullopt}}, {}},
      {{"a", "-e", "b", "-", ""}, {{U'e', std::nullopt}}, {"a", "b", "-", ""}},
      {{"--format=a=b"}, {{U'o', "a=b"}}, {}},
  };
  for (const auto& c : cases) {
    const auto parsed = ps(c.args);
    ASSERT_TRUE(parsed) << c.args.front() << ": " << parsed.error().stderr;
    EXPECT_EQ(parsed->options, c.options) << c.args.front();
    EXPECT_EQ(parsed->operands, c.operands) << c.args.front();
  }
  // A letter declared both ways takes a value.
  const auto both = parse_command_options("x", std::vector<std::string>{"-ab"}, "a", "a", {});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->options, (Options{{U'a', "b"}}));
  // Lookups: present anywhere; the last value wins.
  const auto repeated = ps({"-o", "a", "-e", "-o", "b"});
  ASSERT_TRUE(repeated);
  EXPECT_TRUE(repeated->has(U'e'));
  EXPECT_FALSE(repeated->has(U'f'));
  EXPECT_EQ(repeated->value(U'o'), "b");
  EXPECT_EQ(repeated->value(U'u'), std::nullopt);
}

TEST(ParseOptions, Failures) {
  const std::string usage = "\nUsage: ps [OPTION]... [FILE]...";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "ps: unrecognized option '--bogus'"},
      {{"--form=pid"}, "ps: unrecognized option '--form'"},
      {{"--json="}, "ps: option '--json' doesn't allow an argument"},
      {{"-o"}, "ps: option requires an argument -- 'o'"},
      {{"--sort"}, "ps: option requires an argument -- 'sort'"},
      {{"-e-"}, "ps: invalid option -- '-'"},
      {{"-1"}, "ps: invalid option -- '1'"},
      {{"a", "-ez", "-e"}, "ps: invalid option -- 'z'"},
  };
  for (const auto& [args, text] : cases) {
    const auto parsed = ps(args);
    ASSERT_FALSE(parsed) << args.front();
    EXPECT_EQ(parsed.error().stderr, text + usage);
    EXPECT_EQ(parsed.error().exit_code, 2u);
  }
}

TEST(Timestamp, CivilDatesAgainstTheSimulatedEpoch) {
  EXPECT_EQ(timestamp_from_civil(2026, 9, 17, 9, 0, 0), 0);
  EXPECT_EQ(timestamp_from_civil(2027, 1, 1, 0, 0, 0), 9126000000000);
  // Days and seconds past their range roll on.
  EXPECT_EQ(timestamp_from_civil(2027, 2, 30, 0, 0, 0), timestamp_from_civil(2027, 3, 2, 0, 0, 0));
  EXPECT_EQ(timestamp_from_civil(2027, 1, 1, 0, 0, 60), timestamp_from_civil(2027, 1, 1, 0, 1, 0));
  const auto early = timestamp_from_civil(2026, 9, 17, 8, 59, 59);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().stderr,
            "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be "
            "represented");
  EXPECT_EQ(early.error().exit_code, 2u);
  EXPECT_FALSE(timestamp_from_civil(0, 1, 1, 0, 0, 0));
  const std::array<uint64_t, 6> invalid[] = {{2027, 0, 1, 0, 0, 0},  {2027, 13, 1, 0, 0, 0},
                                             {2027, 1, 0, 0, 0, 0},  {2027, 1, 32, 0, 0, 0},
                                             {2027, 1, 1, 24, 0, 0}, {2027, 1, 1, 0, 60, 0},
                                             {2027, 1, 1, 0, 0, 61}, {UINT64_MAX, 1, 1, 0, 0, 0}};
  for (const auto& d : invalid) {
    const auto r = timestamp_from_civil(d[0], d[1], d[2], d[3], d[4], d[5]);
    ASSERT_FALSE(r) << d[0] << "-" << d[1] << "-" << d[2];
    EXPECT_EQ(r.error().stderr, "touch: timestamp is not a valid date");
  }
}

TEST(Builders, TextsAndStatuses) {
  const ExecResult line = line_error_result("shell: x\n");
  EXPECT_EQ(line, (ExecResult{"", "shell: x\n", {}, 0, 2, false}));
  EXPECT_EQ(command_not_found("zz"), (ToolOutput{"command not found: zz", "", {}, 127, false}));
  EXPECT_EQ(unsupported_binary().exit_code, 126u);
  const VfsError missing{VfsError::Kind::NotFound, "/a"};
  EXPECT_EQ(vfs_error_result(missing), (ToolOutput{"not found: /a", "", {}, 1, false}));
  EXPECT_EQ(cannot_execute_vfs(missing).exit_code, 126u);
  EXPECT_EQ(operand_vfs_error("grep", "a", missing).stderr, "grep: a: No such file or directory");
  EXPECT_EQ(vfs_error_result(VfsError{VfsError::Kind::TooManySymlinks, "/x"}).stderr,
            "too many symbolic links");
  EXPECT_EQ(nth_operand_or_usage("cut", {}, 0).error().stderr, "cut: missing operand");
}

TEST(Helpers, SmallTextRules) {
  EXPECT_EQ(strip_sig_prefix("SIGKILL"), "KILL");
  EXPECT_EQ(strip_sig_prefix("SIGSIGTERM"), "TERM");
  EXPECT_EQ(strip_sig_prefix("sigterm"), "sigterm");
  EXPECT_EQ(strip_dashes("--9"), "9");
  EXPECT_EQ(strip_dashes("---"), "");
  const std::pair<std::string_view, std::string_view> terminators[] = {
      {"a\r\n", "a"}, {"a\n\n", "a\n"}, {"a\r", "a\r"}, {"\n", ""}, {"", ""}};
  for (const auto& [in, out] : terminators) EXPECT_EQ(strip_line_terminator(in), out);
}

TEST(Helpers, EnvironmentLookups) {
  computer::Computer m = make_machine();
  m.env = {{"#", "3"},  {"0", "s"}, {"1", "a"}, {"12", "l"},
           {"1a", "x"}, {"", "e"},  {"3", "c"}, {"01", "z"}};
  EXPECT_EQ(home_dir(m), "/");
  EXPECT_EQ(positional_param(m, 0), "s");
  EXPECT_EQ(positional_param(m, 2), std::nullopt);
  EXPECT_EQ(positional_values(m, 1, 3), (std::vector<std::string>{"a", "c"}));
  // A range wider than the environment gives the same answer.
  EXPECT_EQ(positional_values(m, 1, UINT64_MAX), (std::vector<std::string>{"a", "c", "l"}));
  EXPECT_TRUE(positional_values(m, 4, 3).empty());
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"#", "3"}, {"0", "s"}, {"01", "z"}, {"1", "a"}, {"12", "l"}, {"3", "c"}};
  EXPECT_EQ(positional_entries(m), entries);

  ShellContext context;
  context.getopts_offset = 5;
  set_optind(m, context, 3);
  EXPECT_EQ(m.env["OPTIND"], "3");
  EXPECT_EQ(context.getopts_index, 3u);
  EXPECT_EQ(context.getopts_offset, 0u);
}

TEST(Helpers, SearchPathAndCandidates) {
  computer::Computer m = make_machine();
  m.env.erase("PATH");
  EXPECT_EQ(search_path(m), (std::vector<std::string>{"/bin", "/usr/bin"}));
  m.env["PATH"] = ":/opt:";
  EXPECT_EQ(search_path(m), (std::vector<std::string>{"", "/opt", ""}));
  m.dialect = "winshell";
  m.env["PATH"] = "/a:/b";
  EXPECT_EQ(search_path(m), (std::vector<std::string>{"/a:/b"}));
  const std::vector<std::string> pieces = {"", "bin", "/usr/./bin/"};
  EXPECT_EQ(path_candidates(pieces, "tool", "/home/u"),
            (std::vector<std::string>{"/tool", "/home/u/bin/tool", "/usr/bin/tool"}));
}

TEST(ReadOperand, StandardInputFilesAndErrnoTexts) {
  computer::Computer m = make_machine({{"a.txt", "hello"}, {"src/x", "1"}});
  auto& vfs = m.vfs;
  ASSERT_TRUE(computer::create_symlink(vfs, "src", "/home/alice/link", "alice", 0));
  ASSERT_TRUE(computer::create_symlink(vfs, "loop", "/home/alice/loop", "alice", 0));
  ASSERT_TRUE(vfs.put_file("/home/alice/secret", {'s'}, "root", 0));
  ASSERT_TRUE(vfs.set_mode("/home/alice/secret", 0600, "root"));
  ASSERT_TRUE(vfs.put_file("/home/alice/bad", {'a', 0xff}, "alice", 0));

  EXPECT_EQ(read_operand(m, "cat", "-", ""), computer::Bytes{});
  EXPECT_EQ(read_operand(m, "cat", "-", "in"), (computer::Bytes{'i', 'n'}));
  EXPECT_EQ(read_operand(m, "cat", "a.txt", "in"), (computer::Bytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(read_input_text(m, "cat", "bad", ""), "a\xEF\xBF\xBD");

  const std::pair<std::string_view, std::string_view> failures[] = {
      {"src", "wc: src: Is a directory"},
      {"link", "wc: link: Is a directory"},
      {"missing.txt", "wc: missing.txt: No such file or directory"},
      {"./-", "wc: ./-: No such file or directory"},
      {"secret", "wc: secret: Permission denied"},
      {"loop", "wc: loop: Too many levels of symbolic links"},
  };
  for (const auto& [operand, text] : failures) {
    const auto r = read_operand(m, "wc", operand, "");
    ASSERT_FALSE(r) << operand;
    EXPECT_EQ(r.error(), (ToolOutput{std::string(text), "", {}, 1, false}));
  }
  m.user = "root";
  EXPECT_EQ(read_operand(m, "wc", "secret", ""), computer::Bytes{'s'});
}

}  // namespace
}  // namespace zl::shell
