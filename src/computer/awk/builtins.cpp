#include "computer/awk/builtins.hpp"

#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "computer/awk/records.hpp"

namespace zl::awk {
namespace {

struct BuiltinEntry {
  std::string_view name;
  BuiltinArity arity;
};

constexpr size_t k_unbounded = std::numeric_limits<size_t>::max();

constexpr std::array<BuiltinEntry, 22> k_builtins = {{
    {"sub", {2, 3}},     {"sin", {1, 1}},     {"cos", {1, 1}},     {"exp", {1, 1}},
    {"log", {1, 1}},     {"int", {1, 1}},     {"gsub", {2, 3}},    {"sqrt", {1, 1}},
    {"rand", {0, 0}},    {"index", {2, 2}},   {"split", {2, 3}},   {"match", {2, 2}},
    {"atan2", {2, 2}},   {"srand", {0, 1}},   {"close", {1, 1}},   {"length", {0, 1}},
    {"substr", {2, 3}},  {"system", {1, 1}},  {"fflush", {0, 1}},  {"sprintf", {1, k_unbounded}},
    {"toupper", {1, 1}}, {"tolower", {1, 1}},
}};

// Byte offsets of every character start, plus the text's end.
std::vector<size_t> char_boundaries(std::string_view text) {
  std::vector<size_t> bounds;
  size_t at = 0;
  while (at < text.size()) {
    bounds.push_back(at);
    at += utf8_char_length(text, at);
  }
  bounds.push_back(text.size());
  return bounds;
}

// awk's rounding of substr's position and length: half up, NaN as 0.
double round_position(double x) {
  if (std::isnan(x)) return 0;
  return std::floor(x + 0.5);
}

// Maps each character on its own, so no context rule (such as a final sigma)
// changes a character because of its neighbours.
template <typename Mapper>
std::string map_case(std::string_view text, Mapper mapper) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t at = 0;
  while (at < length) {
    const int32_t start = at;
    UChar32 cp = 0;
    U8_NEXT(bytes, at, length, cp);
    if (cp < 0) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    UChar source[2];
    int32_t source_length = 0;
    UBool error = false;
    U16_APPEND(source, source_length, 2, cp, error);
    UChar mapped[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t mapped_length = mapper(mapped, 16, source, source_length, &status);
    if (error || U_FAILURE(status)) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    char utf8[64];
    int32_t utf8_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &utf8_length, mapped, mapped_length, &status);
    if (U_FAILURE(status)) {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    out.append(utf8, static_cast<size_t>(utf8_length));
  }
  return out;
}

}  // namespace

std::optional<BuiltinArity> builtin_arity(std::string_view name) {
  for (const auto& entry : k_builtins) {
    if (entry.name == name) return entry.arity;
  }
  return std::nullopt;
}

std::optional<AwkError> check_builtin_call(std::string_view name, size_t count) {
  const auto arity = builtin_arity(name);
  if (!arity) return runtime_error("awk: unknown function " + std::string(name));
  if (name == "sprintf") {
    if (count == 0) return runtime_error("awk: sprintf needs a format string");
    return std::nullopt;
  }
  if (count < arity->minimum || count > arity->maximum) {
    return runtime_error("awk: " + std::string(name) + " takes " + std::to_string(arity->minimum) +
                         "..=" + std::to_string(arity->maximum) + " arguments, got " +
                         std::to_string(count));
  }
  return std::nullopt;
}


std::optional<double> unary_math(std::string_view name, double x) {
  if (name == "sin") return std::sin(x);
  if (name == "cos") return std::cos(x);
  if (name == "exp") return std::exp(x);
  if (name == "log") return std::log(x);
  if (name == "sqrt") return std::sqrt(x);
  if (name == "int") return std::trunc(x);
  return std::nullopt;
}

double awk_atan2(double y, double x) { return std::atan2(y, x); }

double index_of(std::string_view text, std::string_view target) {
  const size_t found = text.find(target);
  if (found == std::string_view::npos) return 0;
  return static_cast<double>(char_count(text.substr(0, found)) + 1);
}

std::string substring(std::string_view text, double start, std::optional<double> length) {
  const auto bounds = char_boundaries(text);
  const double limit = static_cast<double>(bounds.size());  // count of characters + 1
  double first = round_position(start);
  double end = length ? first + round_position(*length) : std::numeric_limits<double>::infinity();
  first = std::max(first, 1.0);
  end = std::isnan(end) ? limit : std::min(end, limit);
  if (end <= first) return {};
  const size_t from = bounds[static_cast<size_t>(first) - 1];
  const size_t to = bounds[static_cast<size_t>(end) - 1];
  return std::string(text.substr(from, to - from));
}

AwkResult<double> match_into(AwkInterpreter& in, const re2::RE2& regex, std::string_view text) {
  double rstart = 0;
  double rlength = -1;
  if (const auto found = find_match(regex, text)) {
    rstart = static_cast<double>(char_count(text.substr(0, found->start)) + 1);
    rlength = static_cast<double>(char_count(text.substr(found->start, found->end - found->start)));
  }
  if (auto set = set_variable(in, "RSTART", Num{rstart}); !set) return std::unexpected(set.error());
  if (auto set = set_variable(in, "RLENGTH", Num{rlength}); !set) {
    return std::unexpected(set.error());
  }
  return rstart;
}

std::vector<std::string> split_text(RegexCache& cache, std::string_view text,
                                    std::string_view separator) {
  // The same rules as splitting a record by FS, outside paragraph mode.
  return split_fields(cache, text, separator, false);
}

AwkResult<double> split_into(AwkInterpreter& in, RegexCache& cache, std::string_view text,
                             std::string_view array_name, std::string_view separator) {
  auto pieces = split_text(cache, text, separator);
  auto array = array_ref(in, array_name);
  if (!array) return std::unexpected(array.error());
  AwkArray& elements = **array;
  elements.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    elements[std::to_string(i + 1)] = from_input(pieces[i]);
  }
  return static_cast<double>(pieces.size());
}

AwkResult<std::string> awk_sprintf(std::span<const AwkValue> args, std::string_view convfmt) {
  if (args.empty()) return std::unexpected(runtime_error("awk: sprintf needs a format string"));
  const std::string format = to_text(args.front(), convfmt);
  auto formatted = format_printf(format, args.subspan(1));
  if (!formatted) return std::unexpected(std::move(formatted.error()));
  return std::move(*formatted);
}

std::string text_to_upper(std::string_view text) {
  return map_case(text, [](UChar* dest, int32_t capacity, const UChar* src, int32_t length,
                           UErrorCode* status) {
    return u_strToUpper(dest, capacity, src, length, "", status);
  });
}

std::string text_to_lower(std::string_view text) {
  return map_case(text, [](UChar* dest, int32_t capacity, const UChar* src, int32_t length,
                           UErrorCode* status) {
    return u_strToLower(dest, capacity, src, length, "", status);
  });
}

uint64_t initial_rand_state(int64_t now) {
  return (static_cast<uint64_t>(now) ^ 0x2545F4914F6CDD1DULL) * 0x5851F42D4C957F2DULL + 1;
}

double next_rand(AwkInterpreter& in) {
  in.rand_state = (in.rand_state * 0x5DEECE66DULL + 0xBULL) & ((uint64_t{1} << 48) - 1);
  return static_cast<double>(in.rand_state >> 16) / 4294967295.0;
}

double reseed(AwkInterpreter& in, std::optional<double> seed, int64_t now) {
  const uint64_t previous = in.rand_seed;
  int64_t next = now;
  if (seed) {
    const double x = *seed;
    // 2^63 is exactly representable; every double at or beyond it is out of range.
    constexpr double k_limit = 9223372036854775808.0;
    if (std::isnan(x)) {
      next = 0;
    } else if (x >= k_limit) {
      next = std::numeric_limits<int64_t>::max();
    } else if (x <= -k_limit) {
      next = std::numeric_limits<int64_t>::min();
    } else {
      next = static_cast<int64_t>(std::trunc(x));
    }
  }
  in.rand_seed = static_cast<uint64_t>(next);
  in.rand_state = in.rand_seed * 0x5851F42D4C957F2DULL + 1;
  return static_cast<double>(previous);
}

}  // namespace zl::awk
