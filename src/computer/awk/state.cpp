#include "computer/awk/state.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "computer/awk/records.hpp"
#include "computer/shell/support.hpp"

namespace zl::awk {

AwkError runtime_error(std::string message) {
  return shell::usage_error_result(std::move(message));
}

AwkInterpreter::AwkInterpreter(AwkProgram program)
    : items(std::move(program.items)),
      range_active(items.size(), false),
      functions(std::move(program.functions)) {}

namespace {

template <typename Interpreter>
auto* find_cell(Interpreter& in, std::string_view name) {
  const std::string key(name);
  if (!in.frames.empty()) {
    auto& frame = in.frames.back();
    if (auto it = frame.find(key); it != frame.end()) return &it->second;
  }
  auto it = in.globals.find(key);
  return it != in.globals.end() ? &it->second : nullptr;
}

}  // namespace

AwkCell* lookup_cell(AwkInterpreter& in, std::string_view name) { return find_cell(in, name); }
const AwkCell* lookup_cell(const AwkInterpreter& in, std::string_view name) {
  return find_cell(in, name);
}

AwkResult<AwkArrayRef> array_ref(AwkInterpreter& in, std::string_view name) {
  const std::string key(name);
  auto* map = &in.globals;
  if (!in.frames.empty() && in.frames.back().contains(key)) map = &in.frames.back();
  auto it = map->find(key);
  if (it != map->end()) {
    if (const auto* array = std::get_if<AwkCell::Array>(&it->second.content)) return array->array;
    const auto& scalar = std::get<AwkCell::Scalar>(it->second.content);
    if (!std::holds_alternative<Uninit>(scalar.value)) {
      return std::unexpected(
          runtime_error("awk: `" + std::string(name) + "` is a scalar, not an array"));
    }
  }
  auto array = std::make_shared<AwkArray>();
  (*map)[key] = AwkCell{AwkCell::Array{array}};
  return array;
}

AwkValue get_variable(const AwkInterpreter& in, std::string_view name) {
  if (name == "NF") return Num{static_cast<double>(in.fields.size())};
  const AwkCell* cell = lookup_cell(in, name);
  if (cell == nullptr) return Uninit{};
  if (const auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content)) return scalar->value;
  return Uninit{};
}

AwkResult<void> set_variable(AwkInterpreter& in, std::string_view name, AwkValue value) {
  if (name == "NF") {
    const double wanted = to_number(value);
    // NaN and negatives count as no fields; the rest saturates to u64.
    uint64_t count = 0;
    if (wanted >= 18446744073709551616.0) {
      count = UINT64_MAX;
    } else if (wanted > 0) {
      count = static_cast<uint64_t>(wanted);
    }
    if (count > k_max_fields) {
      return std::unexpected(runtime_error("awk: NF value " + std::to_string(count) + " exceeds " +
                                           std::to_string(k_max_fields)));
    }
    in.fields.resize(static_cast<size_t>(count));
    rebuild_record(in);
    return {};
  }
  const std::string key(name);
  if (!in.frames.empty()) {
    auto& frame = in.frames.back();
    if (auto it = frame.find(key); it != frame.end()) {
      it->second = AwkCell{AwkCell::Scalar{std::move(value)}};
      return {};
    }
  }
  in.globals[key] = AwkCell{AwkCell::Scalar{std::move(value)}};
  return {};
}

std::string convfmt_text(const std::map<std::string, AwkCell>& globals) {
  auto it = globals.find("CONVFMT");
  if (it == globals.end()) return std::string(k_default_number_format);
  const auto* scalar = std::get_if<AwkCell::Scalar>(&it->second.content);
  if (scalar == nullptr) return std::string(k_default_number_format);
  return to_text(scalar->value, k_default_number_format);
}

std::string variable_text(const AwkInterpreter& in, std::string_view name) {
  const std::string format = convfmt_text(in.globals);
  return to_text(get_variable(in, name), format);
}

AwkResult<std::string> subscript_key(AwkInterpreter& in, const ExprList& subscripts,
                                     const AwkEval& eval) {
  const std::string format = convfmt_text(in.globals);
  if (subscripts.size() == 1) {
    auto value = eval(in, subscripts.front());
    if (!value) return std::unexpected(std::move(value.error()));
    return to_text(*value, format);
  }
  const std::string subsep = variable_text(in, "SUBSEP");
  std::string key;
  for (size_t i = 0; i < subscripts.size(); ++i) {
    auto value = eval(in, subscripts[i]);
    if (!value) return std::unexpected(std::move(value.error()));
    if (i > 0) key += subsep;
    key += to_text(*value, format);
  }
  return key;
}

bool loop_should_stop(AwkInterpreter& in) {
  if (std::holds_alternative<flow::Break>(in.flow)) {
    in.flow = flow::Normal{};
    return true;
  }
  if (std::holds_alternative<flow::Continue>(in.flow)) {
    in.flow = flow::Normal{};
    return false;
  }
  return !std::holds_alternative<flow::Normal>(in.flow);
}

AwkResult<void> count_step(AwkInterpreter& in) {
  if (++in.step_count > k_max_eval_steps) {
    return std::unexpected(runtime_error("awk: program exceeded " +
                                         std::to_string(k_max_eval_steps) + " evaluation steps"));
  }
  return {};
}

AwkResult<void> enter_call(AwkInterpreter& in) {
  if (in.call_depth + 1 > k_max_call_depth) {
    return std::unexpected(
        runtime_error("awk: function call nesting exceeds " + std::to_string(k_max_call_depth)));
  }
  ++in.call_depth;
  return {};
}

void leave_call(AwkInterpreter& in) {
  if (in.call_depth > 0) --in.call_depth;
}

}  // namespace zl::awk
