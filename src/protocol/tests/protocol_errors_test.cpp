#include "protocol/protocol_errors.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "protocol/headers.hpp"
#include "protocol/serialization.hpp"
#include "protocol/stop_status.hpp"

namespace zl::protocol {
namespace {

TEST(ProtocolErrors, BuildersAndReasons) {
  EXPECT_EQ(invalid_error("bad"), SimError::make(ErrorCode::invalid, "bad"));
  const SimError first = error_with_reason(invalid_error("bad"), "r1");
  EXPECT_EQ(first.reason, "r1");
  EXPECT_EQ(error_with_reason(first, "r2"), SimError::with_reason(ErrorCode::invalid, "bad", "r2"));
}

TEST(ProtocolErrors, StatusFromTheMessage) {
  const std::pair<const char*, uint16_t> cases[] = {{"document unavailable", 403},
                                                    {"document not writable", 403},
                                                    {"revision conflict", 409},
                                                    {"title required", 400},
                                                    {"Conflict", 400},
                                                    {"", 400},
                                                    {"conflict: unavailable", 403}};
  for (const auto& [message, status] : cases) EXPECT_EQ(error_status(message), status) << message;
  const HttpResponse answer = error_answer(409, "say \"no\"");
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.headers,
            (std::map<std::string, std::string>{{"content-type", "application/json"}}));
  EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), R"({"error":"say \"no\""})");
}

TEST(ProtocolErrors, ReaderFaultsCarryTheirPosition) {
  const auto parsed = json::parse("{\"a\":");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(
      serialization_error(parsed.error()),
      SimError::make(ErrorCode::serialization, "EOF while parsing a value at line 1 column 5"));
  EXPECT_EQ(serialization_error("writer fault").message, "writer fault");
}

TEST(Headers, NamesIgnoreAsciiCaseOnly) {
  HttpRequest request;
  request.headers = {{"Content-Type", "upper"}, {"content-type", "lower"}, {"X-\xc3\x89", "e"}};
  EXPECT_EQ(header(request, "content-type"), "upper");  // "C" sorts before "c"
  EXPECT_EQ(header(request, "CONTENT-TYPE"), "upper");
  EXPECT_EQ(header(request, "x-\xc3\x89"), "e");
  EXPECT_EQ(header(request, "x-\xc3\xa9"), std::nullopt);  // non-ASCII must match exactly
  EXPECT_EQ(header(request, "content"), std::nullopt);
  HttpResponse response;
  response.headers = {{"Location", "/x"}};
  EXPECT_EQ(header(response, "location"), "/x");
}

TEST(StopStatus, Texts) {
  const std::pair<Stopped, const char*> cases[] = {
      {stop::Entry{}, "Paused on entry"},
      {stop::Breakpoint{}, "Paused on breakpoint"},
      {stop::Step{}, "Paused on step"},
      {stop::Pause{}, "Paused"},
      {stop::Exception{"ValueError: x"}, "Paused on exception: ValueError: x"},
      {stop::Exited{-1}, "Exited with code -1"},
      {stop::Exited{0}, "Exited with code 0"},
  };
  for (const auto& [stop, text] : cases) EXPECT_EQ(stop.status_text(), text);
}

}  // namespace
}  // namespace zl::protocol
