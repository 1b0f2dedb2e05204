// awk as a user runs it through the shell: programs over an input, the
// command's options and operands, the main input across files, output and
// input streams, and the limits that stop a runaway program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/awk/command.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::awk {
namespace {

using shell::testing::failed;
using shell::testing::Outcome;
using shell::testing::plain;
using shell::testing::Shell;

Outcome awk(Shell& sh, std::vector<std::string> args, std::string_view stdin = {}) {
  args.insert(args.begin(), "awk");
  return sh.dispatch(std::move(args), stdin);
}

// A program's own non-zero status or standard-error text: flagged final.
Outcome finished(uint32_t code, std::string out, std::string err = "") {
  return Outcome{code, std::move(out), std::move(err), false, true, {}};
}

struct ProgramCase {
  const char* program;
  const char* input;
  Outcome expected;
};

void expect_programs(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    Shell sh;
    EXPECT_EQ(awk(sh, {c.program}, c.input), c.expected) << c.program;
  }
}

TEST(AwkPrograms, PatternsRangesAndRules) {
  const char* letters = "a\nb\nc\nd\ne\nf\n";
  expect_programs({
      {"{print $2}", "a b\nc d\n", plain("b\nd\n")},
      {"/b/,/d/", letters, plain("b\nc\nd\n")},
      // One record that opens and closes the range runs the action once.
      {"/be/,/be/ {print NR}", "ab\nbe\nbe\nx\n", plain("2\n3\n")},
      {"/e/,/zz/", letters, plain("e\nf\n")},
      {"$1", "0\n0.0\n\nx\n 1 \n", plain("x\n 1 \n")},
      {"NR==2{next} {print}", "1\n2\n3\n", plain("1\n3\n")},
      {"{ next; print 1 } { print 2 }", "x\n", plain("")},
      {"{ break; print 1 } { print 2 }", "x\ny\n", plain("2\n2\n")},
      {"BEGIN { next } BEGIN { print 1 }", "", plain("")},
      {"BEGIN{ORS=1.5} 1", "a\nb\n", plain("a1.5b1.5")},
      {"NR==1{NR=10} {print NR, FNR}", "a\nb\n", plain("10 1\n11 2\n")},
      {"END{print $0, NF}", "a b\nc d e\n", plain("c d e 3\n")},
      {"BEGIN{print NF, length($0)}", "x y\n", plain("0 0\n")},
  });
}

TEST(AwkPrograms, SeparatorsAndFields) {
  expect_programs({
      {"BEGIN{FS=\":\";OFS=\"-\"}{$1=$1; print}", "a:b:c\n", plain("a-b-c\n")},
      {"BEGIN{FS=\",\"}{print NF}", "a,,b,\n", plain("4\n")},
      {"BEGIN{FS=\":+\"}{print NF, $2}", "a::b\n", plain("2 b\n")},
      {"BEGIN{RS=\"\"}{print NF \":\" $1}", "\n\na b\nc\n\n\n\nd\n", plain("3:a\n1:d\n")},
      {"BEGIN{RS=\"\"; FS=\",\"}{print NF}", "a b\nc\n", plain("2\n")},
      {"BEGIN{RS=\"x\"}{print}", "axbx", plain("a\nb\n")},
      {"BEGIN{RS=\"--\"}{print}", "a--b--", plain("a\nb\n")},
      {"{$5=\"e\"; print; print NF}", "a b\n", plain("a b   e\n5\n")},
      {"{NF=1; print} ", "a b c\n", plain("a\n")},
      {"{NF=3; print $0 \"|\"}", "a\n", plain("a  |\n")},
      {"{x=$(NF+2); print NF}", "a b\n", plain("2\n")},
      {"{FS=\":\"; print $1; $0=\"p:q\"; print $1}", "a:b c\n", plain("a:b\np\n")},
      {"BEGIN{RS=\"[[\"} {print}", "x",
       failed(2, "awk: bad regular expression /[[/: missing ]: [[")},
  });
}

TEST(AwkPrograms, ValuesComparisonsAndArithmetic) {
  expect_programs({
      {"BEGIN{print (\"10\" < \"9\"), (x == 0), (x == \"\"), length(x)}", "", plain("1 1 1 0\n")},
      {"{print ($1 < $2), ($1 == \"10\")}", "10 9\n", plain("0 1\n")},
      {"{print ($1 > $2)}", " 10 9.0\n", plain("1\n")},
      {"BEGIN{n = log(-1); print (n < 1), (n == n), (n != 1)}", "", plain("0 0 1\n")},
      {"BEGIN{print -7 % 3, 2 ^ 10, 2 ** 3, 7 / 2, int(-3.7)}", "", plain("-1 1024 8 3.5 -3\n")},
      {"BEGIN{x = 1; y = (1 ? 2 : x++); z = 0 && x++; print x, y, z}", "", plain("1 2 0\n")},
      {"BEGIN{i = 1; A[i++] += 5; print i, (1 in A), A[2]}", "", plain("3 1 5\n")},
      {"BEGIN{A[\"k\"]; print (\"k\" in A), (\"j\" in A), length(A)}", "", plain("1 0 1\n")},
      {"BEGIN{a[1,2] = 3; for (k in a) { split(k, p, SUBSEP); print p[1], p[2] } }", "",
       plain("1 2\n")},
      {"BEGIN{CONVFMT=\"%d\"; a[2.7] = 1; for (k in a) print k}", "", plain("2\n")},
      {"BEGIN{x = (y = 3.14159265); print x; $1 = x; print $1}", "", plain("3.14159\n3.14159\n")},
      {"BEGIN{OFMT=\"%.2f\"; print 3.14159, 3, 1e20; OFMT=\"\"; print 0.5}", "",
       plain("3.14 3 1e+20\n0.5\n")},
      {"BEGIN{print (OFS = \"-\"), 1; print 2, 3}", "", plain("- 1\n2-3\n")},
      {"{print $1 + 0, $2 \"\"}", "1e3 0x1A\n", plain("1000 0x1A\n")},
  });
}

TEST(AwkPrograms, ArraysFunctionsAndLoops) {
  expect_programs({
      {"{c[$1]++} END{for (k in c) print k, c[k]}", "b\na\nb\n10\n2\n",
       plain("10 1\n2 1\na 1\nb 2\n")},
      {"function fill(a, n) { for (i = 1; i <= n; i++) a[i] = i * i }\n"
       "BEGIN { fill(sq, 3); print length(sq), sq[3] }",
       "", plain("3 9\n")},
      {"function f(x) { x = 5 } BEGIN { y = 1; f(y); print y }", "", plain("1\n")},
      // A parameter hides a global that was just used, and globals whose
      // names look alike stay apart.
      {"function f(x) { x = 5; p = x } BEGIN { x = 1; p = 2; f(7); x += p; print x, p }", "",
       plain("6 5\n")},
      {"function f(a, t) { t[1] = 1 } BEGIN { f(1); print length(t) }", "", plain("0\n")},
      {"function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) } BEGIN { print fact(10) }", "",
       plain("3628800\n")},
      {"function f() { exit 4 } BEGIN { f(); print \"no\" } END { print \"end\" }", "",
       finished(4, "end\n")},
      {"BEGIN { for (i = 0; i < 3; i++) { if (i == 1) continue; print i } }", "", plain("0\n2\n")},
      {"BEGIN { do print \"once\"; while (0) }", "", plain("once\n")},
      {"BEGIN { a[2]; a[10]; a[1]; for (k in a) { if (k == 1) delete a[10]; print k } }", "",
       plain("1\n10\n2\n")},
      {"BEGIN { a[1]; delete a; print length(a); delete b; b[1] = 2; print b[1] }", "",
       plain("0\n2\n")},
      {"BEGIN { while (1) { if (++n > 3) break }; print n }", "", plain("4\n")},
      {"BEGIN { exit 3.9 }", "", finished(3, "")},
      {"BEGIN { exit -1 }", "", finished(4294967295u, "")},
      {"BEGIN { exit 1e12 }", "", finished(2147483647, "")},
      {"{ exit 3 } END { exit }", "x\n", finished(3, "")},
      {"BEGIN { exit 3 } END { print 7 }", "", finished(3, "7\n")},
  });
}

TEST(AwkPrograms, BuiltinFunctions) {
  expect_programs({
      {"{gsub(/a/, \"&&\"); print}", "banana\n", plain("baanaanaa\n")},
      {"{gsub(/a/, \"\\\\&\"); print}", "banana\n", plain("b&n&n&\n")},
      {"{n = gsub(/x*/, \"-\"); print n, $0}", "abc\n", plain("4 -a-b-c-\n")},
      {"{n = gsub(/ /, \":\"); print n, $0, NF}", "a b\n", plain("1 a:b 1\n")},
      {"{sub(/a/, \"b\", $2); print}", "a  a\n", plain("a b\n")},
      {"{print sub(/x/, \"y\", $5), NF; print sub(/^/, \"y\", $5), NF}", "a b\n",
       plain("0 2\n1 5\n")},
      {"BEGIN{x = 3.0; sub(/3/, \"4\", x); print x, (x < 10)}", "", plain("4 0\n")},
      {"BEGIN{print match(\"foobar\", /o+/), RSTART, RLENGTH; print match(\"abc\", /x/), RLENGTH}",
       "", plain("2 2 2\n0 -1\n")},
      {"BEGIN{n = split(\"1:2\", p, /:/); print n, (p[1] == 1); print split(\"\", p), length(p)}",
       "", plain("2 1\n0 0\n")},
      {"BEGIN{print substr(\"hello\", 2, 3), substr(\"hello\", 0), substr(\"hello\", -1, 3), "
       "substr(\"héllo\", 2, 1)}",
       "", plain("ell hello h é\n")},
      {"BEGIN{print index(\"héllo\", \"l\"), length(\"héllo\"), length(12.0)}", "",
       plain("3 5 2\n")},
      {"BEGIN{print sprintf(\"%05d|%.1f|%-3s|%c\", -42, 3.14159, \"ab\", 65), sprintf(3.14159)}",
       "", plain("-0042|3.1|ab |A 3.14159\n")},
      {"{printf \"%-5s|%3d\\n\", $1, $2}", "ab 7\n", plain("ab   |  7\n")},
      {"BEGIN{print toupper(\"straße\"), tolower(\"ÀB\")}", "", plain("STRASSE àb\n")},
      {"BEGIN{srand(5); a = rand(); srand(5); print (a == rand()), srand(), (srand() == 1000)}", "",
       plain("1 5 1\n")},
      {"BEGIN{print close(\"never\"), fflush(\"never\")}", "", plain("-1 0\n")},
  });
}

TEST(AwkPrograms, RuntimeErrorsKeepEarlierOutput) {
  expect_programs({
      {"BEGIN{print \"a\"; print 1 / 0}", "", failed(2, "awk: division by zero", "a\n")},
      {"BEGIN{print 5 % 0}", "", failed(2, "awk: division by zero in %")},
      {"{print $(-5)}", "x\n", failed(2, "awk: attempt to access field -1")},
      {"BEGIN{$(-1) = 2}", "", failed(2, "awk: attempt to assign to field -1")},
      {"BEGIN{x = (1, 2)}", "", failed(2, "awk: an expression list is not a value here")},
      {"BEGIN{if ((1, 2) in A) print \"no\"; else print \"ok\"}", "", plain("ok\n")},
      {"BEGIN{if (0) nosuch(); print 1; nosuch()}", "",
       failed(2, "awk: calling undefined function nosuch", "1\n")},
      {"function f(a) {} BEGIN{f(x, y++); print y}", "",
       failed(2, "awk: function f called with 2 args, accepts 1")},
      {"BEGIN{x = 1; x[1] = 2}", "", failed(2, "awk: `x` is a scalar, not an array")},
      {"BEGIN{x = \"\"; split(\"a\", x)}", "", failed(2, "awk: `x` is a scalar, not an array")},
      {"BEGIN{split(\"a\", arr[1])}", "",
       failed(2, "awk: split's second argument must be an array")},
      {"BEGIN{sub(/a/, \"b\", \"literal\")}", "",
       failed(2, "awk: sub's third argument must be assignable")},
      {"BEGIN{rand(1)}", "", failed(2, "awk: rand takes 0..=0 arguments, got 1")},
      {"BEGIN{substr(\"x\")}", "", failed(2, "awk: substr takes 2..=3 arguments, got 1")},
      {"BEGIN{sprintf()}", "", failed(2, "awk: sprintf needs a format string")},
      {"BEGIN{print \"x\" ~ \"(\"}", "",
       failed(2, "awk: bad regular expression /(/: missing ): (")},
      {"BEGIN{print \"x\" > \"/nodir/f\"}", "",
       failed(1, "awk: /nodir/f: No such file or directory")},
  });
}

TEST(AwkPrograms, SyntaxErrorsNameWhereTheyStop) {
  expect_programs({
      {"{print $1", "", failed(2, "awk: unexpected end of program, missing `}`")},
      {"BEGIN{x = }", "", failed(2, "awk: syntax error at `}`")},
      {"BEGIN{print \"a}", "", failed(2, "awk: unterminated string")},
      {"BEGIN { x = 1 @ 2 }", "", failed(2, "awk: unexpected character `@` in program")},
  });
}

// Runaway programs end with their limit's message, never a hang or a crash.
TEST(AwkLimits, RunawayProgramsStop) {
  const std::string deep(300, '(');
  const std::string closing(300, ')');
  expect_programs({
      {"BEGIN { print \"before\"; while (1) x++ }", "",
       failed(2, "awk: program exceeded 2000000 evaluation steps", "before\n")},
      {"function f(n) { return f(n + 1) } BEGIN { f(1) }", "",
       failed(2, "awk: function call nesting exceeds 256")},
  });
  // 256 nested calls with a deep expression each: refused, never a stack
  // overflow.
  Shell sh;
  const std::string program = "function f(n) { return " + deep + "n < 250 ? f(n + 1) : n" +
                              closing + " } BEGIN { print f(1) }";
  const Outcome deep_calls = awk(sh, {program});
  EXPECT_EQ(deep_calls, failed(2, "awk: program nested too deeply")) << deep_calls.err;
  // Ordinary expressions inside 256 calls still run.
  EXPECT_EQ(awk(sh, {"function f(n) { return n < 256 ? f(n + 1) + (n * 2 - n) - n : n } "
                     "BEGIN { print f(1) }"}),
            plain("256\n"));
  // The nesting bound spans awk runs started from awk: a program that fits
  // alone is refused inside a deeply nested caller.
  const std::string parens(25, '(');
  const std::string parens_closed(25, ')');
  const std::string recurse =
      "function f(n) { return n < 100 ? " + parens + "f(n + 1)" + parens_closed + " : DONE }\n";
  sh.run("printf '%s' '" + recurse + "BEGIN { print f(1) }' | sed 's/DONE/n/' > inner.awk");
  EXPECT_EQ(awk(sh, {"-f", "inner.awk"}), plain("100\n"));
  sh.run("printf '%s' '" + recurse +
         "BEGIN { print f(1) }' | sed 's/DONE/system(\"awk -f inner.awk\")/' > outer.awk");
  EXPECT_EQ(awk(sh, {"-f", "outer.awk"}), finished(0, "2\n", "awk: program nested too deeply"));
  // Backtracking-prone patterns run in linear time.
  EXPECT_EQ(
      awk(sh, {"{ print ($0 ~ /^(a+)+$/), ($0 ~ /(a|aa)*b/) }"}, std::string(20000, 'a') + "\n"),
      plain("1 0\n"));
}

TEST(AwkCommand, OptionsAndTheirErrors) {
  const std::string usage = "\nUsage: awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]";
  struct Case {
    std::vector<std::string> args;
    const char* input;
    Outcome expected;
  };
  const std::vector<Case> cases = {
      {{"--version", "-x"}, "", plain("awk (zephyrlattice) POSIX profile\n")},
      {{"-V"}, "", failed(2, "awk: invalid option -- 'V'" + usage)},
      {{"-nF:", "1"}, "", failed(2, "awk: invalid option -- 'n'" + usage)},
      {{"--vers"}, "", failed(2, "awk: unrecognized option '--vers'" + usage)},
      {{"--f=x"}, "", failed(2, "awk: unrecognized option '--f'" + usage)},
      {{"-f"}, "", failed(2, "awk: option requires an argument -- 'f'" + usage)},
      {{"--file"}, "", failed(2, "awk: option requires an argument -- 'file'" + usage)},
      {{}, "", failed(2, "awk: no program text" + usage)},
      {{"-F:"}, "", failed(2, "awk: no program text" + usage)},
      {{"-Ft", "{print $2}"}, "a\tb\n", plain("b\n")},
      {{"-F", "\\t", "{print $2}"}, "a\tb\n", plain("b\n")},
      {{"-F", "tt", "{print $2}"}, "attb\n", plain("b\n")},
      {{"---field-separator=:", "{print $2}"}, "a:b\n", plain("b\n")},
      {{"-v", "x=a\\tb", "BEGIN{print x}"}, "", plain("a\tb\n")},
      {{"-vn=010", "BEGIN{print n + 1, n}"}, "", plain("11 010\n")},
      {{"--assign=x=1", "-F:", "-v", "FS=,", "BEGIN{print x, FS}"}, "", plain("1 ,\n")},
      {{"-v", "1x=2", "BEGIN{}"}, "", failed(2, "awk: `-v 1x=2` is not a NAME=VALUE assignment")},
      {{"--source", "BEGIN{print 1}", "--source=BEGIN{print 2}"}, "", plain("1\n2\n")},
      {{"-f", "-", "-"}, "{print \"got\", $0}\n", plain("got {print \"got\", $0}\n")},
      {{"--", "{print}", "-"}, "in\n", plain("in\n")},
      {{"-f", "missing.awk"}, "", failed(1, "awk: missing.awk: No such file or directory")},
  };
  for (const Case& c : cases) {
    Shell sh;
    EXPECT_EQ(awk(sh, c.args, c.input), c.expected) << ::testing::PrintToString(c.args);
  }
}

TEST(AwkCommand, ProgramFilesJoinAndOperandsFollow) {
  Shell sh;
  sh.run("printf 'BEGIN{x=1}' > a.awk; printf '{print x, $0}' > b.awk; echo line > data");
  EXPECT_EQ(awk(sh, {"-f", "a.awk", "-f", "b.awk", "data"}), plain("1 line\n"));
}

TEST(AwkInput, OperandsStandardInputAndAssignments) {
  Shell sh;
  sh.run("printf 'a1\\na2\\n' > a; printf 'b1\\n' > b");
  const char* show = "{print FILENAME, NR, FNR, $0, x}";
  EXPECT_EQ(awk(sh, {show, "a", "-", "b"}, "s1\n"),
            plain("a 1 1 a1 \na 2 2 a2 \n- 3 1 s1 \nb 4 1 b1 \n"));
  EXPECT_EQ(awk(sh, {show, "a", "x=5", "b"}), plain("a 1 1 a1 \na 2 2 a2 \nb 3 1 b1 5\n"));
  EXPECT_EQ(awk(sh, {show, "x=7"}, "s\n"), plain(" 1 1 s 7\n"));
  EXPECT_EQ(awk(sh, {"{print}", "-", "/dev/stdin"}, "s\n"), plain("s\ns\n"));
  EXPECT_EQ(awk(sh, {"{print}", "a", "nope"}),
            failed(1, "awk: nope: No such file or directory", "a1\na2\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print 1}", "nope"}),
            failed(1, "awk: nope: No such file or directory", "1\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print 1}"}, "unread\n"), plain("1\n"));
  EXPECT_EQ(awk(sh, {"FNR==1{nextfile} {print}", "a", "b"}), plain(""));
  EXPECT_EQ(awk(sh, {"NR==1{while ((getline line) > 0) n++; print n, NR, FNR, line}", "a", "b"}),
            plain("2 3 1 b1\n"));
}

TEST(AwkInput, EnvironAndStandardError) {
  Shell sh;
  sh.machine.env["HOME"] = "/home/alice";
  sh.machine.env["COUNT"] = " 12 ";
  EXPECT_EQ(awk(sh, {"BEGIN{print ENVIRON[\"HOME\"], (ENVIRON[\"COUNT\"] > 9)}"}),
            plain("/home/alice 1\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print \"out\"; print \"oops\" > \"/dev/stderr\"}"}),
            finished(0, "out\n", "oops"));
}

TEST(AwkStreams, FilesAreWrittenWhenClosed) {
  Shell sh;
  sh.run("echo old > f; echo keep > g");
  EXPECT_EQ(awk(sh, {"BEGIN{print \"new\" > \"f\"; getline x < \"f\"; print x; "
                     "print \"a\" >> \"g\"; print \"b\" >> \"g\"}"}),
            plain("old\n"));
  EXPECT_EQ(sh.file("/home/alice/f"), "new\n");
  EXPECT_EQ(sh.file("/home/alice/g"), "keep\na\nb\n");
  EXPECT_EQ(awk(sh, {"BEGIN{print \"a\" > \"f\"; close(\"f\"); print \"b\" > \"f\"}"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/f"), "b\n");
  // One stream per destination text: the first redirection's kind holds.
  EXPECT_EQ(awk(sh, {"BEGIN{print \"1\" > \"f\"; print \"2\" >> \"f\"}"}), plain(""));
  EXPECT_EQ(sh.file("/home/alice/f"), "1\n2\n");
  // Files are written before pipes run; system() closes everything first.
  EXPECT_EQ(awk(sh, {"BEGIN{print \"x\" > \"h\"; print \"y\" | \"cat h\"}"}), plain("x\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print \"z\" > \"h\"; s = system(\"cat h; exit 3\"); print s}"}),
            plain("z\n3\n"));
}

TEST(AwkStreams, PipesAndSpecialNames) {
  Shell sh;
  EXPECT_EQ(awk(sh, {"BEGIN{print \"b\" | \"sort\"; print \"a\" | \"sort\"; "
                     "print close(\"sort\"); print \"after\"}"}),
            plain("a\nb\n0\nafter\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print \"late\" > \"/dev/stdout\"; print \"first\"}"}),
            plain("first\nlate\n"));
  EXPECT_EQ(
      awk(sh, {"BEGIN{print \"x\" | \"cat 1>&2; exit 5\"; print close(\"cat 1>&2; exit 5\")}"}),
      finished(0, "5\n", "x"));
}

TEST(AwkStreams, GetlineForms) {
  Shell sh;
  sh.run("printf 'l1\\nl2\\n' > f");
  EXPECT_EQ(awk(sh, {"BEGIN{while ((getline line < \"f\") > 0) n++; print n, NR, line, "
                     "(getline line < \"f\")}"}),
            plain("2 0 l2 0\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{while ((getline < \"f\") > 0) print NR, NF, $0}"}),
            plain("1 1 l1\n2 1 l2\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{\"echo one; echo two\" | getline d; print d, NR; "
                     "\"echo one; echo two\" | getline; print $0, NR}"}),
            plain("one 1\ntwo 2\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{c = \"echo x\"; c | getline a; print (c | getline b); close(c); "
                     "print (c | getline b), b}"}),
            plain("0\n1 x\n"));
  EXPECT_EQ(awk(sh, {"BEGIN{print (getline x < \"missing\"), close(\"missing\")}"}),
            plain("-1 -1\n"));
  EXPECT_EQ(awk(sh, {"NR==1{getline x < \"-\"; print x}", "-"}, "s1\ns2\n"), plain("s1\n"));
}

// Through the executor: the command word and line end on stderr, status kept.
TEST(AwkCommand, RunsInsideCommandLines) {
  Shell sh;
  auto r = sh.run("echo 'a b' | awk '{print $2}' | awk '{print toupper($0)}'");
  EXPECT_EQ(r.stdout, "B\n");
  r = sh.run("awk 'BEGIN{print 1/0}'");
  EXPECT_EQ(r.stderr, "awk: division by zero\n");
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
}  // namespace zl::awk
