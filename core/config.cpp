// Reads halda.cfg: one key and one word per line, '#' and '//' lines skipped.
// Entries are kept in file order in a singly linked list that lives for the process.
#include "core/config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/log.h"

namespace h3 {

namespace {

const int kKeyMax = 24;
const int kValueMax = 80;
const int kLineMax = 1023;

struct cfg_entry {
  char key[kKeyMax + 1];
  char value[kValueMax + 1];
  cfg_entry* next;
};

cfg_entry* cfg_head = nullptr;
char cfg_path[255];

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool keys_match(const char* a, const char* b) {
  size_t n = strlen(a);
  if (n != strlen(b)) return false;
  for (size_t i = 0; i < n; i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
  return true;
}

cfg_entry* find(const char* key) {
  for (cfg_entry* e = cfg_head; e; e = e->next)
    if (keys_match(e->key, key)) return e;
  return nullptr;
}

cfg_entry* append(const char* key) {
  cfg_entry* e = new cfg_entry;
  snprintf(e->key, sizeof e->key, "%s", key);  // keys from outside the file are cut to fit
  e->value[0] = 0;
  e->next = nullptr;
  cfg_entry** tail = &cfg_head;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return e;
}

// One line (or one 1023-character piece of a longer line); NUL bytes end the text early.
void parse_line(const char* line, int len) {
  int i = 0;
  while (i < len && is_blank(line[i])) i++;
  int key_start = i;
  while (i < len && line[i] && !is_blank(line[i])) i++;
  int key_len = i - key_start;
  if (key_len == 0) return;
  const char* key = line + key_start;
  if (key[0] == '#' || (key_len >= 2 && key[0] == '/' && key[1] == '/')) return;
  if (key_len > kKeyMax) err("cfg_Init(), key too big");
  char keybuf[kKeyMax + 1];
  memcpy(keybuf, key, key_len);
  keybuf[key_len] = 0;
  cfg_entry* e = append(keybuf);
  while (i < len && is_blank(line[i])) i++;
  int value_start = i;
  while (i < len && line[i] && !is_blank(line[i])) i++;
  int value_len = i - value_start;
  if (value_len > kValueMax) value_len = kValueMax;
  memcpy(e->value, line + value_start, value_len);
  e->value[value_len] = 0;
}

}  // namespace

void cfg_Init(const char* filename) {
  while (cfg_head) {
    cfg_entry* next = cfg_head->next;
    delete cfg_head;
    cfg_head = next;
  }
  char cwd[1024];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  snprintf(cfg_path, sizeof cfg_path, "%s/%s", cwd, filename);

  FILE* f = fopen(filename, "rb");
  if (!f) return;
  char line[kLineMax + 1];
  int len = 0;
  int c;
  // Read by hand rather than with fgets so that NUL bytes cannot hide the line length.
  while ((c = fgetc(f)) != EOF) {
    line[len++] = (char)c;
    if (c == '\n' || len == kLineMax) {
      parse_line(line, len);
      len = 0;
    }
  }
  if (len) parse_line(line, len);
  fclose(f);
}

bool cfg_KeyPresent(const char* key) { return find(key) != nullptr; }

const char* cfg_GetKeyValue(const char* key) {
  cfg_entry* e = find(key);
  return e ? e->value : nullptr;
}

int cfg_GetIntKeyValue(const char* key) {
  cfg_entry* e = find(key);
  return e ? atoi(e->value) : -1;
}

void cfg_SetKeyValue(const char* key, const char* value) {
  cfg_entry* e = find(key);
  if (!e) e = append(key);
  snprintf(e->value, sizeof e->value, "%s", value);  // cut to the 80 characters a value holds
}

void cfg_SetDefaultKeyValue(const char* key, const char* value) {
  if (!cfg_KeyPresent(key)) cfg_SetKeyValue(key, value);
}

void cfg_DeleteKey(const char* key) {
  for (cfg_entry** p = &cfg_head; *p; p = &(*p)->next) {
    if (keys_match((*p)->key, key)) {
      cfg_entry* dead = *p;
      *p = dead->next;
      delete dead;
      return;
    }
  }
}

void cfg_WriteConfig() {
  FILE* f = fopen(cfg_path, "w");
  if (!f) err("cfg_WriteConfig(), could not open config file!");
  for (cfg_entry* e = cfg_head; e; e = e->next) fprintf(f, e == cfg_head ? "%s %s" : "\n%s %s", e->key, e->value);
  fclose(f);
}

std::vector<string> cfg_Tokenize(const char* key, char separator) {
  std::vector<string> out;
  const char* value = cfg_GetKeyValue(key);
  if (!value) return out;  // an absent key gives no pieces
  const char* start = value;
  for (const char* p = value;; p++) {
    if (*p == separator || *p == 0) {
      out.push_back(string(std::string(start, p - start).c_str()));
      if (*p == 0) break;
      start = p + 1;
    }
  }
  return out;
}

}  // namespace h3
