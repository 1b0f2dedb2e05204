#pragma once
// Typed JSON reading and writing of records.
//
// A record is read from an object (keys matched exactly, unknown keys skipped,
// a repeated key refused, missing required fields refused when it closes) or
// from an array of its fields in declaration order (missing trailing optional
// fields take their defaults). Declare a record's fields once, next to it:
//
//   struct OsProfile { std::string id; bool case_sensitive = true; };
//   ZL_JSON_RECORD(OsProfile, "OsProfile",
//                  field<&OsProfile::id>("id", required),
//                  field<&OsProfile::case_sensitive>("case_sensitive"));
//
// Defaults are the struct's member initialisers. Types with a JSON form of
// their own provide ADL functions `json_read(Reader&, T&)`,
// `json_write(Writer&, const T&)` and `json_expecting(const T*)`.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/codec_fwd.hpp"
#include "common/cow.hpp"
#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"

namespace zl::json {

template <class T>
struct Codec;

enum Presence : uint8_t { optional = 0, required = 1 };
// When a field is written: always, only when not empty (containers, text),
// or only when the optional holds a value.
enum Emit : uint8_t { always = 0, if_nonempty = 1, if_present = 2 };

template <class T>
struct Field {
  std::string_view name;
  bool required;
  bool (*read)(Reader&, T&);
  void (*write)(Writer&, const T&);
  bool (*present)(const T&);  // nullptr: always written
};

template <class T>
struct RecordInfo {
  std::string_view name;         // "WorldDefinition"
  std::string_view expectation;  // "struct WorldDefinition"
  const Field<T>* fields;
  size_t count;
};

template <class>
struct member_traits;
template <class C, class M>
struct member_traits<M C::*> {
  using owner = C;
  using type = M;
};

template <auto MP>
constexpr Field<typename member_traits<decltype(MP)>::owner> field(std::string_view name,
                                                                    Presence presence = optional,
                                                                    Emit emit = always) {
  using C = typename member_traits<decltype(MP)>::owner;
  using M = typename member_traits<decltype(MP)>::type;
  bool (*present)(const C&) = nullptr;
  if (emit == if_nonempty) {
    if constexpr (requires(const M& m) { m.empty(); }) {
      present = [](const C& c) { return !(c.*MP).empty(); };
    }
  } else if (emit == if_present) {
    if constexpr (requires(const M& m) { m.has_value(); }) {
      present = [](const C& c) { return (c.*MP).has_value(); };
    }
  }
  return Field<C>{name, presence == required,
                  [](Reader& r, C& c) { return Codec<M>::read(r, c.*MP); },
                  [](Writer& w, const C& c) { Codec<M>::write(w, c.*MP); }, present};
}

template <class T>
concept JsonRecord = requires(const T* p) { json_record(p); };
template <class T>
concept JsonCustom = requires(Reader& r, Writer& w, T& t, const T& ct, const T* p) {
  json_read(r, t);
  json_write(w, ct);
  json_expecting(p);
};

// ---- records -------------------------------------------------------------

template <class T>
bool read_record(Reader& r, T& out) {
  const RecordInfo<T>& info = json_record(static_cast<const T*>(nullptr));
  const int c = r.peek();
  if (c == '{') {
    if (!r.enter()) return false;
    r.bump();
    bool seen[256] = {};
    static_assert(true);
    bool first = true, has = false;
    std::string key;
    for (;;) {
      if (!r.map_next_key(first, has, key)) return false;
      if (!has) break;
      size_t idx = info.count;
      for (size_t i = 0; i < info.count; ++i) {
        if (info.fields[i].name == key) {
          idx = i;
          break;
        }
      }
      if (idx < info.count) {
        if (seen[idx]) return r.fail("duplicate field `" + std::string(info.fields[idx].name) + "`");
        seen[idx] = true;
        if (!r.map_colon()) return false;
        if (!info.fields[idx].read(r, out)) return false;
      } else {
        if (!r.map_colon()) return false;
        if (!r.skip_value()) return false;
      }
    }
    if (!r.map_end()) return false;
    r.leave();
    for (size_t i = 0; i < info.count; ++i) {
      if (info.fields[i].required && !seen[i])
        return r.fail("missing field `" + std::string(info.fields[i].name) + "`");
    }
    return true;
  }
  if (c == '[') {
    if (!r.enter()) return false;
    r.bump();
    bool first = true, has = false, ended = false;
    size_t missing = info.count;  // index of the first missing required field
    for (size_t i = 0; i < info.count; ++i) {
      if (!ended) {
        if (!r.seq_has_next(first, has)) return false;
        if (!has) ended = true;
      }
      if (ended) {
        if (info.fields[i].required) {
          missing = i;
          break;
        }
        continue;
      }
      if (!info.fields[i].read(r, out)) return false;
    }
    const bool end_ok = r.seq_end();
    if (missing < info.count) {
      if (end_ok) r.leave();
      return r.fail("invalid length " + std::to_string(missing) + ", expected " +
                    std::string(info.expectation) + " with " + std::to_string(info.count) +
                    " elements");
    }
    if (!end_ok) return false;
    r.leave();
    return true;
  }
  return r.invalid_type(info.expectation);
}

// The field indices of a record in ascending byte order of their names.
template <class T>
const std::vector<size_t>& sorted_fields(const RecordInfo<T>& info) {
  static const std::vector<size_t> order = [&info] {
    std::vector<size_t> out(info.count);
    for (size_t i = 0; i < info.count; ++i) out[i] = i;
    std::sort(out.begin(), out.end(),
              [&info](size_t a, size_t b) { return info.fields[a].name < info.fields[b].name; });
    return out;
  }();
  return order;
}

template <class T>
void write_field(Writer& w, const T& v, const Field<T>& f) {
  if (f.present != nullptr && !f.present(v)) return;
  w.key(f.name);
  f.write(w, v);
}

template <class T>
void write_record(Writer& w, const T& v) {
  const RecordInfo<T>& info = json_record(static_cast<const T*>(nullptr));
  w.begin_object();
  if (w.sorted_keys()) {
    for (const size_t i : sorted_fields(info)) write_field(w, v, info.fields[i]);
  } else {
    for (size_t i = 0; i < info.count; ++i) write_field(w, v, info.fields[i]);
  }
  w.end_object();
}

// ---- codecs --------------------------------------------------------------

template <class T>
struct Codec {
  static bool read(Reader& r, T& out) {
    if constexpr (JsonCustom<T>) {
      return json_read(r, out);
    } else if constexpr (JsonRecord<T>) {
      return read_record(r, out);
    } else {
      static_assert(sizeof(T) == 0, "no JSON codec for this type");
      return false;
    }
  }
  static void write(Writer& w, const T& v) {
    if constexpr (JsonCustom<T>) {
      json_write(w, v);
    } else {
      write_record(w, v);
    }
  }
  static std::string expecting() {
    if constexpr (JsonCustom<T>) {
      return std::string(json_expecting(static_cast<const T*>(nullptr)));
    } else {
      return std::string(json_record(static_cast<const T*>(nullptr)).expectation);
    }
  }
};

template <>
struct Codec<std::string> {
  static bool read(Reader& r, std::string& out) { return r.read_string(out); }
  static void write(Writer& w, const std::string& v) { w.string(v); }
  static std::string expecting() { return "a string"; }
};

template <>
struct Codec<bool> {
  static bool read(Reader& r, bool& out) { return r.read_bool(out); }
  static void write(Writer& w, bool v) { w.boolean(v); }
  static std::string expecting() { return "a boolean"; }
};

#define ZL_JSON_UNSIGNED(T, NAME)                                                           \
  template <>                                                                              \
  struct Codec<T> {                                                                        \
    static bool read(Reader& r, T& out) {                                                  \
      uint64_t v = 0;                                                                      \
      if (!r.read_u64(v, std::numeric_limits<T>::max(), NAME)) return false;               \
      out = static_cast<T>(v);                                                             \
      return true;                                                                         \
    }                                                                                      \
    static void write(Writer& w, T v) { w.u64(v); }                                        \
    static std::string expecting() { return NAME; }                                        \
  };
ZL_JSON_UNSIGNED(uint8_t, "u8")
ZL_JSON_UNSIGNED(uint16_t, "u16")
ZL_JSON_UNSIGNED(uint32_t, "u32")
ZL_JSON_UNSIGNED(uint64_t, "u64")
#undef ZL_JSON_UNSIGNED

#define ZL_JSON_SIGNED(T, NAME)                                                               \
  template <>                                                                                \
  struct Codec<T> {                                                                          \
    static bool read(Reader& r, T& out) {                                                    \
      int64_t v = 0;                                                                         \
      if (!r.read_i64(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), NAME)) \
        return false;                                                                        \
      out = static_cast<T>(v);                                                               \
      return true;                                                                           \
    }                                                                                        \
    static void write(Writer& w, T v) { w.i64(v); }                                          \
    static std::string expecting() { return NAME; }                                          \
  };
ZL_JSON_SIGNED(int32_t, "i32")
ZL_JSON_SIGNED(int64_t, "i64")
#undef ZL_JSON_SIGNED

template <>
struct Codec<double> {
  static bool read(Reader& r, double& out) { return r.read_f64(out); }
  static void write(Writer& w, double v) { w.f64(v); }
  static std::string expecting() { return "f64"; }
};

template <>
struct Codec<Json> {
  static bool read(Reader& r, Json& out) { return r.read_value(out); }
  static void write(Writer& w, const Json& v) { w.value(v); }
  static std::string expecting() { return "any valid JSON value"; }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool read(Reader& r, std::optional<T>& out) {
    bool was_null = false;
    if (!r.read_null_if_present(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    T v{};
    if (!Codec<T>::read(r, v)) return false;
    out = std::move(v);
    return true;
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      Codec<T>::write(w, *v);
    } else {
      w.null();
    }
  }
  static std::string expecting() { return Codec<T>::expecting(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool read(Reader& r, std::vector<T>& out) {
    if (r.peek() != '[') return r.invalid_type("a sequence");
    if (!r.enter()) return false;
    r.bump();
    out.clear();
    bool first = true, has = false;
    for (;;) {
      if (!r.seq_has_next(first, has)) return false;
      if (!has) break;
      T item{};
      if (!Codec<T>::read(r, item)) return false;
      out.push_back(std::move(item));
    }
    if (!r.seq_end()) return false;
    r.leave();
    return true;
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const T& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
  static std::string expecting() { return "a sequence"; }
};

// Byte buffers: the same text as the generic sequence, written in one go.
template <>
struct Codec<std::vector<uint8_t>> {
  static bool read(Reader& r, std::vector<uint8_t>& out) {
    if (r.peek() != '[') return r.invalid_type("a sequence");
    if (!r.enter()) return false;
    r.bump();
    out.clear();
    bool first = true, has = false;
    for (;;) {
      if (!r.seq_has_next(first, has)) return false;
      if (!has) break;
      uint8_t item = 0;
      if (!Codec<uint8_t>::read(r, item)) return false;
      out.push_back(item);
    }
    if (!r.seq_end()) return false;
    r.leave();
    return true;
  }
  static void write(Writer& w, const std::vector<uint8_t>& v) { w.bytes(v); }
  static std::string expecting() { return "a sequence"; }
};

// Maps keyed by text; a repeated key keeps the last value.
template <class V>
struct Codec<std::map<std::string, V>> {
  static bool read(Reader& r, std::map<std::string, V>& out) {
    if (r.peek() != '{') return r.invalid_type("a map");
    if (!r.enter()) return false;
    r.bump();
    out.clear();
    bool first = true, has = false;
    std::string key;
    for (;;) {
      if (!r.map_next_key(first, has, key)) return false;
      if (!has) break;
      if (!r.map_colon()) return false;
      V v{};
      if (!Codec<V>::read(r, v)) return false;
      out.insert_or_assign(key, std::move(v));
    }
    if (!r.map_end()) return false;
    r.leave();
    return true;
  }
  static void write(Writer& w, const std::map<std::string, V>& v) {
    w.begin_object();
    for (const auto& [k, item] : v) {
      w.key(k);
      Codec<V>::write(w, item);
    }
    w.end_object();
  }
  static std::string expecting() { return "a map"; }
};

// Shared handles read into a fresh value of their own.
template <class T>
struct Codec<Cow<T>> {
  static bool read(Reader& r, Cow<T>& out) {
    T value = T();
    if (!Codec<T>::read(r, value)) return false;
    out.set(std::move(value));
    return true;
  }
  static void write(Writer& w, const Cow<T>& v) { Codec<T>::write(w, *v); }
  static std::string expecting() { return Codec<T>::expecting(); }
};

// Queues, front to back.
template <class T>
struct Codec<std::deque<T>> {
  static bool read(Reader& r, std::deque<T>& out) {
    std::vector<T> items;
    if (!Codec<std::vector<T>>::read(r, items)) return false;
    out.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return true;
  }
  static void write(Writer& w, const std::deque<T>& v) {
    w.begin_array();
    for (const T& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
  static std::string expecting() { return "a sequence"; }
};

// Ordered sets as ascending arrays; a repeated element counts once.
template <class T>
struct Codec<std::set<T>> {
  static bool read(Reader& r, std::set<T>& out) {
    std::vector<T> items;
    if (!Codec<std::vector<T>>::read(r, items)) return false;
    out.clear();
    for (T& item : items) out.insert(std::move(item));
    return true;
  }
  static void write(Writer& w, const std::set<T>& v) {
    w.begin_array();
    for (const T& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
  static std::string expecting() { return "a sequence"; }
};

// Maps keyed by an unsigned number, under the number's decimal text.
template <class K, class V>
  requires(std::is_integral_v<K> && std::is_unsigned_v<K>)
struct Codec<std::map<K, V>> {
  static bool read(Reader& r, std::map<K, V>& out) {
    if (r.peek() != '{') return r.invalid_type("a map");
    if (!r.enter()) return false;
    r.bump();
    out.clear();
    bool first = true, has = false;
    std::string key;
    for (;;) {
      if (!r.map_next_key(first, has, key)) return false;
      if (!has) break;
      uint64_t number = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
      if (key.empty() || ec != std::errc() || end != key.data() + key.size() ||
          number > std::numeric_limits<K>::max())
        return r.fail("invalid number key `" + key + "`");
      if (!r.map_colon()) return false;
      V value{};
      if (!Codec<V>::read(r, value)) return false;
      out.insert_or_assign(static_cast<K>(number), std::move(value));
    }
    if (!r.map_end()) return false;
    r.leave();
    return true;
  }
  static void write(Writer& w, const std::map<K, V>& v) {
    w.begin_object();
    if (w.sorted_keys()) {
      // as text "10" sorts before "9"
      std::vector<std::pair<std::string, const V*>> items;
      items.reserve(v.size());
      for (const auto& [number, value] : v) items.emplace_back(std::to_string(number), &value);
      std::sort(items.begin(), items.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [key, value] : items) {
        w.key(key);
        Codec<V>::write(w, *value);
      }
    } else {
      for (const auto& [number, value] : v) {
        w.key(std::to_string(number));
        Codec<V>::write(w, value);
      }
    }
    w.end_object();
  }
  static std::string expecting() { return "a map"; }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static bool read(Reader& r, std::pair<A, B>& out) {
    if (r.peek() != '[') return r.invalid_type("a tuple of size 2");
    if (!r.enter()) return false;
    r.bump();
    bool first = true, has = false;
    size_t missing = 2;
    if (!r.seq_has_next(first, has)) return false;
    if (!has) {
      missing = 0;
    } else {
      if (!Codec<A>::read(r, out.first)) return false;
      if (!r.seq_has_next(first, has)) return false;
      if (!has) {
        missing = 1;
      } else if (!Codec<B>::read(r, out.second)) {
        return false;
      }
    }
    const bool end_ok = r.seq_end();
    if (missing < 2) {
      if (end_ok) r.leave();
      return r.fail("invalid length " + std::to_string(missing) + ", expected a tuple of size 2");
    }
    if (!end_ok) return false;
    r.leave();
    return true;
  }
  static void write(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    Codec<A>::write(w, v.first);
    Codec<B>::write(w, v.second);
    w.end_array();
  }
  static std::string expecting() { return "a tuple of size 2"; }
};

// ---- whole texts -------------------------------------------------------------

// Reads one T from the whole text.
template <class T>
std::expected<T, ReadError> read_text(std::string_view text) {
  Reader r(text);
  T value{};
  if (!Codec<T>::read(r, value) || !r.finish()) return std::unexpected(r.take_error());
  return value;
}

// Reads one T from a JSON value already in memory (goes through its text, so
// the refusals are the reader's).
template <class T>
std::expected<T, ReadError> read_json(const Json& v) {
  return read_text<T>(to_text(v));
}

template <class T>
std::string write_text(const T& value) {
  Writer w;
  Codec<T>::write(w, value);
  return w.take();
}

// The JSON value of a record (through its text).
template <class T>
Json to_json(const T& value) {
  return *parse(write_text(value));
}

}  // namespace zl::json

// Defines the JSON fields of a record type, in the library's *_json.cpp and
// in the record's namespace; the record's header holds only
// ZL_JSON_DECLARE(Type), so includers never instantiate the field tree.
#define ZL_JSON_RECORD(Type, Name, ...)                                                    \
  const ::zl::json::RecordInfo<Type>& json_record(const Type*) {                            \
    using namespace ::zl::json;                                                             \
    static constexpr Field<Type> fields_[] = {__VA_ARGS__};                                 \
    static constexpr RecordInfo<Type> info_{Name, "struct " Name, fields_,                  \
                                            sizeof(fields_) / sizeof(fields_[0])};          \
    return info_;                                                                           \
  }
