// The wall clock and the calendar, from the C library alone: programs that only read the time
// (the script checker, through the random seed) link no SDL for it.
#include <ctime>

#include "core/timer.h"

namespace h3 {

int timeGetTime() { return (int)time(nullptr); }

static struct tm local_now() {
  time_t t = time(nullptr);
  struct tm out;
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
