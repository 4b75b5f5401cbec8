// MT19937 regenerating the whole state at once and tempering on output; the seed is
// bumped and made odd before seeding, so seeds n (odd) and n + 1 give one sequence.
#include "core/text.h"

#include <cctype>
#include <cstring>
#include <dirent.h>

#include "core/timer.h"

namespace h3 {

namespace a_rand_state {
// Supplies the random numbers, plus helpers for C strings and file names. Setting a seed only
// stores it and marks the state stale; the next draw seeds, regenerates all 624 words and hands
// them out one by one until they run out. The generator state is shared by all callers, so each
// draw shifts what later ones get.
uint32_t state[624];
int next = 0;
int left = -1;
uint32_t currSeed = (uint32_t)timeGetTime();
}  // namespace a_rand_state

using namespace a_rand_state;

static void a_srand() {
  currSeed = currSeed + 1;
  uint32_t x = currSeed | 1u;
  // An odd start times an odd factor stays odd, so no word of the state can be zero.
  state[0] = x;
  for (int i = 1; i < 624; i++) {
    x *= 69069u;
    state[i] = x;
  }
  left = 0;
}

static uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

static uint32_t regenerate() {
  // After a new seed left is -1, and a_rand's decrement makes it -2, which triggers seeding. A
  // block that merely ran out arrives with -1 and carries on from the old state.
  if (left < -1) a_srand();
  left = 623;
  next = 1;
  const uint32_t kMatrix = 0x9908B0DFu;
  // Works in place and in ascending order: from i = 227 on, the word 397 ahead wraps round to one
  // already renewed.
  for (int i = 0; i < 624; i++) {
    uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % 624] & 0x7FFFFFFFu);
    state[i] = state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  }
  return temper(state[0]);
}

uint32_t a_rand() {
  if (--left < 0) return regenerate();
  return temper(state[next++]);
}

uint32_t arandseed(uint32_t seed) {
  // Zero asks for a seed from the clock, and the seed used is returned so the caller can repeat
  // the sequence; a_rand_Start takes zero literally.
  if (seed == 0) seed = (uint32_t)timeGetTime();
  currSeed = seed;
  left = -1;
  return seed;
}

void a_rand_Start(uint32_t seed) {
  currSeed = seed;
  left = -1;
}

int rnd(int lo, int hi) {
  if (hi < lo) return lo;
  // Unsigned arithmetic keeps wide ranges from overflowing: -2 to 3 gives span 6, and a remainder
  // of 0 to 5 is added to -2.
  uint32_t span = (uint32_t)hi - (uint32_t)lo + 1u;
  if (span == 0) return (int)((uint32_t)lo + a_rand());  // the whole 32-bit range: modulo 2^32
  return (int)((uint32_t)lo + a_rand() % span);
}

// Tests equality only: -1 means different, not smaller, so it cannot be used for sorting.
int strcasecmp(const char* a, const char* b) {
  size_t n = strlen(a);
  if (n != strlen(b)) return -1;
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return -1;
  return 0;
}

int fncmp(const char* a, const char* b) {
  size_t n = strlen(a);
  if (n != strlen(b)) return -1;
  for (size_t i = 0; i < n; i++) {
    char x = (char)tolower((unsigned char)a[i]), y = (char)tolower((unsigned char)b[i]);
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    if (x != y) return -1;
  }
  return 0;
}

void strclean(char* s) {
  for (; *s; s++)
    if (*s == '\n' || *s == '\r') {
      *s = 0;
      return;
    }
}

int sgn(int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

char* stripext(const char* s) {
  // The result lives here until the next call overwrites it. Only the last extension goes:
  // "a.b.txt" becomes "a.b".
  static char buf[512];
  snprintf(buf, sizeof buf, "%s", s);
  if (char* dot = strrchr(buf, '.')) *dot = 0;
  return buf;
}

void vstrupr(char* s) {
  for (; *s; s++) *s = (char)toupper((unsigned char)*s);
}

void vstrlwr(char* s) {
  for (; *s; s++) *s = (char)tolower((unsigned char)*s);
}

std::vector<string> listFilePattern(const string& pattern) {
  std::vector<string> out;
  // Only a leading '*' is special; the rest must match the name's end. Names come back in lower
  // case, in directory order.
  bool by_suffix = pattern[0] == '*';
  string pat = (by_suffix ? pattern.mid(1, pattern.length()) : pattern).lower();
  DIR* dir = opendir(".");
  if (!dir) return out;
  while (struct dirent* e = readdir(dir)) {
    string name = string(e->d_name).lower();
    bool match = by_suffix ? (name.length() >= pat.length() && name.right(pat.length()) == pat) : name == pat;
    if (match) out.push_back(name);
  }
  closedir(dir);
  return out;
}

}  // namespace h3
