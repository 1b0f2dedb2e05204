#include "common/civil.hpp"

namespace zl {

CivilDate civil_from_days(int64_t days) {
  // Counted in 400-year eras that begin on 0000-03-01, so a leap day is the
  // last day of its year. The era is floored for dates before that start.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;  // 0 ..= 146096
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  date.month = static_cast<uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

}  // namespace zl
