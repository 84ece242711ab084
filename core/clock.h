#pragma once
// The one source of "now" for the libraries, so tests can fix "today".

#include <functional>

namespace quendra::core {

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

// The current local date and time (the installed clock, or the system clock).
DateTime Now();

// Replaces the clock for as long as the object lives (tests).
class ScopedClock {
 public:
  explicit ScopedClock(std::function<DateTime()> clock);
  explicit ScopedClock(DateTime fixed);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::function<DateTime()> previous_;
};

}  // namespace quendra::core
