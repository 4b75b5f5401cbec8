// The statement location table against a plain sorted list of (offset, file, line): the
// packed runs must answer every lookup as the list does, across runs and replacements.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "bytecode/sourcemap.h"

using h3::SourceMap;

namespace {

struct Plain {
  struct Entry {
    int offset;
    std::string file;
    int line;
  };
  std::vector<Entry> entries;
  void add(int offset, const std::string& file, int line) {
    Entry e{offset, file, line};
    if (!entries.empty() && entries.back().offset == offset) {
      entries.back() = e;
    } else if (entries.empty() || entries.back().offset < offset) {
      entries.push_back(e);
    } else {
      auto it = std::upper_bound(entries.begin(), entries.end(), offset,
                                 [](int o, const Entry& x) { return o < x.offset; });
      entries.insert(it, e);
    }
  }
  std::string find(int offset) const {
    auto it = std::upper_bound(entries.begin(), entries.end(), offset,
                               [](int o, const Entry& x) { return o < x.offset; });
    if (it == entries.begin()) return "none";
    --it;
    return it->file + ":" + std::to_string(it->line);
  }
};

std::string Find(const SourceMap& m, int offset) {
  std::string file;
  int line = 0;
  return m.find(offset, file, line) ? file + ":" + std::to_string(line) : "none";
}

void ExpectSame(const SourceMap& m, const Plain& p, int from, int to) {
  EXPECT_EQ(m.size(), (int)p.entries.size());
  for (int ofs = from; ofs <= to; ofs++) ASSERT_EQ(Find(m, ofs), p.find(ofs)) << "offset " << ofs;
}

TEST(SourceMap, AnswersAsASortedListDoes) {
  struct Add {
    int offset;
    const char* file;
    int line;
  };
  const std::vector<Add> cases[] = {
      // a replacement at the offset of the last entry, first in its run and later in one
      {{0, "a.hc", 1}, {0, "a.hc", 7}, {5, "a.hc", 2}, {5, "b.hc", 9}, {9, "b.hc", 3}},
      // lines going back, a file coming back, equal lines
      {{2, "a.hc", 50}, {4, "a.hc", 3}, {6, "b.hc", 3}, {8, "a.hc", 3}, {10, "a.hc", 3}},
      // an earlier offset after later ones goes in its place, also beside an equal one
      {{10, "a.hc", 1}, {20, "a.hc", 2}, {15, "b.hc", 5}, {10, "c.hc", 6}, {30, "a.hc", 3}, {30, "a.hc", 4}},
      // extreme lines and offsets: differences wrap around in 32 bits
      {{0, "a.hc", INT_MIN}, {1, "a.hc", INT_MAX}, {1000000, "a.hc", -5}, {INT_MAX - 1, "", 0}},
  };
  for (const auto& adds : cases) {
    SourceMap m;
    Plain p;
    for (const Add& a : adds) {
      m.add(a.offset, a.file, a.line);
      p.add(a.offset, a.file, a.line);
    }
    ExpectSame(m, p, -2, 40);
    ExpectSame(m, p, 999990, 1000010);
    EXPECT_EQ(Find(m, INT_MAX), p.find(INT_MAX));
  }
}

TEST(SourceMap, ManyRunsOfStatementsMatchTheList) {
  std::mt19937 rnd(7);
  SourceMap m;
  Plain p;
  int offset = 0, line = 1;
  const char* files[] = {"system.hc", "part1.hc", "a/b.hc"};
  for (int i = 0; i < 5000; i++) {
    int step = (int)(rnd() % 10);
    // mostly ascending, now and then the same offset again or an earlier one
    int at = rnd() % 50 == 0 ? std::max(0, offset - (int)(rnd() % 40)) : offset + step;
    offset = std::max(offset, at);
    line += (int)(rnd() % 5) - 1;
    const char* file = files[rnd() % 7 == 0 ? rnd() % 3 : 0];
    m.add(at, file, line);
    p.add(at, file, line);
  }
  ExpectSame(m, p, -1, offset + 1);

  SourceMap copy;
  copy.add(0, "first.hc", 1);
  copy.clear();
  EXPECT_TRUE(copy.empty());
  copy.merge(m);
  Plain merged;  // entries of one offset come one after the other, so the last one stays
  for (const Plain::Entry& e : p.entries) merged.add(e.offset, e.file, e.line);
  ExpectSame(copy, merged, -1, offset + 1);
}

TEST(SourceMap, EmptyAndHere) {
  SourceMap m;
  EXPECT_EQ(Find(m, 0), "none");
  SourceMap::Location at = m.here("x.hc", 4);
  EXPECT_STREQ(m.name(at.file), "x.hc");
  EXPECT_STREQ(m.name(-1), "");
  m.add(3, at);
  EXPECT_EQ(Find(m, 2), "none");
  EXPECT_EQ(Find(m, 3), "x.hc:4");
}

}  // namespace
