#pragma once
// What a header needs to declare that a record has a JSON form, without
// pulling in the codec machinery or the JSON value: the description itself
// lives in the library's *_json.cpp (ZL_JSON_RECORD, common/codec.hpp).

namespace zl::json {
class Reader;
class Writer;
template <class T>
struct RecordInfo;
}  // namespace zl::json

// Declares the JSON description of a record type; use in the record's namespace.
#define ZL_JSON_DECLARE(Type) const ::zl::json::RecordInfo<Type>& json_record(const Type*)
