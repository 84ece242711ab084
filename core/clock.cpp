/*
 * Supplies the current time from one process-wide clock slot, falling back to the system clock
 * while the slot is empty.
 */
#include "core/clock.h"

#include <ctime>
#include <utility>

namespace quendra::core {

namespace {

DateTime SystemNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::function<DateTime()>& Installed() {
  static std::function<DateTime()> clock;
  return clock;
}

}  // namespace

DateTime Now() {
  auto& clock = Installed();
  return clock ? clock() : SystemNow();
}

// The old clock is saved before the body overwrites the slot, so nested objects must end in
// reverse order.
ScopedClock::ScopedClock(std::function<DateTime()> clock) : previous_(std::move(Installed())) {
  Installed() = std::move(clock);
}

ScopedClock::ScopedClock(DateTime fixed) : ScopedClock([fixed] { return fixed; }) {}

ScopedClock::~ScopedClock() { Installed() = std::move(previous_); }

}  // namespace quendra::core
