#include "computer/awk/state.hpp"

#include <cmath>
#include <string>
#include <type_traits>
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

// The global cell of `name`, or none; a found cell is remembered (a map's
// nodes never move), a missing name is searched again next time.
AwkCell* find_global(const AwkInterpreter& in, std::string_view name) {
  const size_t first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  const size_t slot_index = (name.size() + first) % in.global_slots.size();
  AwkInterpreter::GlobalSlot& slot = in.global_slots[slot_index];
  if (slot.cell != nullptr && std::string_view(slot.name) == name) return slot.cell;
  // The cache holds cells of `in`, which the caller may change.
  auto& globals = const_cast<AwkGlobals&>(in.globals);
  auto it = globals.find(name);
  if (it == globals.end()) return nullptr;
  slot.name.assign(name);
  slot.cell = &it->second;
  return slot.cell;
}

template <typename Interpreter>
auto* find_cell(Interpreter& in, std::string_view name) {
  using Cell = std::remove_reference_t<decltype((in.globals.begin()->second))>;
  if (!in.frames.empty()) {
    auto& frame = in.frames.back();
    if (auto it = frame.find(name); it != frame.end()) return &it->second;
  }
  return static_cast<Cell*>(find_global(in, name));
}

}  // namespace

AwkCell* lookup_cell(AwkInterpreter& in, std::string_view name) { return find_cell(in, name); }
const AwkCell* lookup_cell(const AwkInterpreter& in, std::string_view name) {
  return find_cell(in, name);
}

AwkResult<AwkArrayRef> array_ref(AwkInterpreter& in, std::string_view name) {
  auto* map = &in.globals;
  if (!in.frames.empty() && in.frames.back().contains(name)) map = &in.frames.back();
  auto it = map->find(name);
  if (it != map->end()) {
    if (const auto* array = std::get_if<AwkCell::Array>(&it->second.content)) return array->array;
    const auto& scalar = std::get<AwkCell::Scalar>(it->second.content);
    if (!std::holds_alternative<Uninit>(scalar.value)) {
      return std::unexpected(
          runtime_error("awk: `" + std::string(name) + "` is a scalar, not an array"));
    }
  }
  auto array = std::make_shared<AwkArray>();
  if (it != map->end()) {
    it->second = AwkCell{AwkCell::Array{array}};
  } else {
    map->emplace(std::string(name), AwkCell{AwkCell::Array{array}});
  }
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
  if (!in.frames.empty()) {
    auto& frame = in.frames.back();
    if (auto it = frame.find(name); it != frame.end()) {
      it->second = AwkCell{AwkCell::Scalar{std::move(value)}};
      return {};
    }
  }
  if (AwkCell* cell = find_global(in, name)) {
    if (auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content)) {
      scalar->value = std::move(value);
    } else {
      *cell = AwkCell{AwkCell::Scalar{std::move(value)}};
    }
    return {};
  }
  in.globals.emplace(std::string(name), AwkCell{AwkCell::Scalar{std::move(value)}});
  return {};
}

std::string convfmt_text(const AwkGlobals& globals) {
  auto it = globals.find("CONVFMT");
  if (it == globals.end()) return std::string(k_default_number_format);
  const auto* scalar = std::get_if<AwkCell::Scalar>(&it->second.content);
  if (scalar == nullptr) return std::string(k_default_number_format);
  return to_text(scalar->value, k_default_number_format);
}

std::string_view special_name(Special which) {
  static constexpr std::array<std::string_view, k_special_count> k_names = {
      "FS", "RS", "OFS", "ORS", "NR", "FNR", "CONVFMT", "SUBSEP", "OFMT"};
  return k_names[static_cast<size_t>(which)];
}

const AwkCell* special_cell(const AwkInterpreter& in, Special which) {
  if (!in.frames.empty()) return lookup_cell(in, special_name(which));
  const AwkCell*& slot = in.special_cells[static_cast<size_t>(which)];
  if (slot == nullptr) {
    auto it = in.globals.find(special_name(which));
    if (it != in.globals.end()) slot = &it->second;
  }
  return slot;
}

AwkCell* special_cell(AwkInterpreter& in, Special which) {
  // The cache holds cells of `in`, which the caller may change.
  return const_cast<AwkCell*>(special_cell(std::as_const(in), which));
}

std::string convfmt_text(const AwkInterpreter& in) {
  const AwkCell*& slot = in.special_cells[static_cast<size_t>(Special::CONVFMT)];
  if (slot == nullptr) {
    auto it = in.globals.find(special_name(Special::CONVFMT));
    if (it == in.globals.end()) return std::string(k_default_number_format);
    slot = &it->second;
  }
  const auto* scalar = std::get_if<AwkCell::Scalar>(&slot->content);
  if (scalar == nullptr) return std::string(k_default_number_format);
  return to_text(scalar->value, k_default_number_format);
}

namespace {

std::string text_of(const AwkInterpreter& in, const AwkValue& value) {
  switch (value.index()) {
    case 0:
      return {};
    case 1:  // only a number needs CONVFMT
      return number_to_text(std::get<Num>(value).value, convfmt_text(in));
    case 2:
      return std::get<Str>(value).text;
    default:
      return std::get<StrNum>(value).text;
  }
}

}  // namespace

std::string variable_text(const AwkInterpreter& in, Special which) {
  const AwkCell* cell = special_cell(in, which);
  if (cell == nullptr) return {};
  const auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content);
  if (scalar == nullptr) return {};
  return text_of(in, scalar->value);
}

std::string_view variable_view(const AwkInterpreter& in, Special which, std::string& scratch) {
  const AwkCell* cell = special_cell(in, which);
  if (cell == nullptr) return {};
  const auto* scalar = std::get_if<AwkCell::Scalar>(&cell->content);
  if (scalar == nullptr) return {};
  switch (scalar->value.index()) {
    case 0:
      return {};
    case 1:
      scratch = text_of(in, scalar->value);
      return scratch;
    case 2:
      return std::get<Str>(scalar->value).text;
    default:
      return std::get<StrNum>(scalar->value).text;
  }
}

std::string variable_text(const AwkInterpreter& in, std::string_view name) {
  AwkValue value = get_variable(in, name);
  switch (value.index()) {
    case 0:
      return {};
    case 1:  // only a number needs CONVFMT
      return number_to_text(std::get<Num>(value).value, convfmt_text(in));
    case 2:
      return std::move(std::get<Str>(value).text);
    default:
      return std::move(std::get<StrNum>(value).text);
  }
}

AwkResult<std::string> subscript_key(AwkInterpreter& in, const ExprList& subscripts, AwkEval eval) {
  const std::string format = convfmt_text(in);
  if (subscripts.size() == 1) {
    auto value = eval(in, subscripts.front());
    if (!value) return std::unexpected(std::move(value.error()));
    return to_text(*value, format);
  }
  const std::string subsep = variable_text(in, Special::SUBSEP);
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

namespace {
thread_local uint32_t t_enclosing_nesting = 0;
}  // namespace

namespace {
thread_local uintptr_t t_stack_base = 0;
}  // namespace

StackBase::StackBase() : saved_(t_stack_base) {
  if (t_stack_base == 0) t_stack_base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
StackBase::~StackBase() { t_stack_base = saved_; }
uintptr_t StackBase::floor() const {
  return t_stack_base > k_stack_budget ? t_stack_base - k_stack_budget : 0;
}
uint32_t enclosing_nesting() { return t_enclosing_nesting; }

EnclosingNesting::EnclosingNesting(uint32_t nesting) : saved_(t_enclosing_nesting) {
  t_enclosing_nesting = nesting;
}
EnclosingNesting::~EnclosingNesting() { t_enclosing_nesting = saved_; }

AwkResult<void> check_text_size(size_t size) {
  if (size > k_max_text) {
    return std::unexpected(
        runtime_error("awk: text exceeds " + std::to_string(k_max_text) + " bytes"));
  }
  return {};
}

AwkResult<void> count_step(AwkInterpreter& in) {
  if (++in.step_count > in.step_limit) {
    return std::unexpected(runtime_error("awk: program exceeded " + std::to_string(in.step_limit) +
                                         " evaluation steps"));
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
