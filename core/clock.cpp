// The game clock's counters and rate, the wall clock and the calendar, from the C library
// alone: programs that only read the time (the script checker, through the random seed)
// link no SDL for it. A replay sets the calendar: the start time plus the game clock.
#include <ctime>

#include "core/timer.h"

namespace h3 {

int gamerate = 100;

std::atomic<int> systemtime{0};
std::atomic<int> hctimer{0};
std::atomic<int> hooktimer{0};
std::atomic<bool> engine_paused{false};

static bool calendar_set = false;
static int64_t calendar_start = 0;
static int calendar_offset = 0;

void timer_SetCalendar(int64_t start, int utc_offset) {
  calendar_set = true;
  calendar_start = start;
  calendar_offset = utc_offset;
}

int timer_LocalUtcOffset() {
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  return (int)local.tm_gmtoff;
}

static int64_t calendar_now() { return calendar_start + systemtime / (gamerate > 0 ? gamerate : 100); }

int timeGetTime() { return calendar_set ? (int)calendar_now() : (int)time(nullptr); }

static struct tm local_now() {
  struct tm out;
  if (calendar_set) {
    time_t t = (time_t)(calendar_now() + calendar_offset);
    gmtime_r(&t, &out);
    return out;
  }
  time_t t = time(nullptr);
  localtime_r(&t, &out);
  return out;
}

int getYear() { return local_now().tm_year + 1900; }
int getMonth() { return local_now().tm_mon; }
int getDay() { return local_now().tm_yday; }
int getDayOfWeek() { return local_now().tm_wday; }
int getHour() { return local_now().tm_hour; }
int getMinute() { return local_now().tm_min; }
int getSecond() { return local_now().tm_sec; }

}  // namespace h3
