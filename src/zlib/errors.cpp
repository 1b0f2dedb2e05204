// Error kinds and their texts.
#include "zlib/zlib.hpp"

namespace zl::zlib {

std::string_view ZlibError::message() const {
  if (const auto* d = std::get_if<Data>(&value)) return d->message;
  return {};
}

uint32_t ZlibError::dictionary_id() const {
  if (const auto* d = std::get_if<NeedDictionary>(&value)) return d->id;
  return 0;
}

int32_t ZlibError::number() const {
  switch (kind()) {
    case Kind::Stream:
      return -2;
    case Kind::Data:
      return -3;
    case Kind::Buffer:
      return -5;
    case Kind::NeedDictionary:
      return 2;
  }
  return -2;
}

bool ZlibError::operator==(const ZlibError& other) const {
  return kind() == other.kind() && message() == other.message() &&
         dictionary_id() == other.dictionary_id();
}

std::string error_text(const ZlibError& error) {
  switch (error.kind()) {
    case ZlibError::Kind::Stream:
      return "stream error";
    case ZlibError::Kind::Data: {
      auto m = error.message();
      return m.empty() ? std::string("data error") : std::string(m);
    }
    case ZlibError::Kind::Buffer:
      return "buffer error";
    case ZlibError::Kind::NeedDictionary:
      return "need dictionary";
  }
  return "stream error";
}

}  // namespace zl::zlib
