// The engine's one random generator (MT19937, 69069 seeding) and small text helpers
// shared by the configuration reader, the file layer, the compiler and the scripts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/string.h"

namespace h3 {

namespace a_rand_state {
extern uint32_t state[624];
extern int next;
extern int left;
extern uint32_t currSeed;
}  // namespace a_rand_state

uint32_t a_rand();
uint32_t arandseed(uint32_t seed);
// The generator as at start-up, but with this seed in place of the start time.
void a_rand_Start(uint32_t seed);
int rnd(int lo, int hi);  // hi < lo gives lo

int strcasecmp(const char* a, const char* b);  // 0 equal ignoring case, else -1
int fncmp(const char* a, const char* b);       // strcasecmp that also takes '\' for '/'
void strclean(char* s);
int sgn(int x);
char* stripext(const char* s);
void vstrupr(char* s);
void vstrlwr(char* s);
std::vector<string> listFilePattern(const string& pattern);

}  // namespace h3
