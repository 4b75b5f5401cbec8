// Resolves a script's path against the game folder component by component, following each
// symbolic link as the kernel would, and tells whether the result still lies inside.
#include "files/sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "core/log.h"

namespace h3 {

bool sandbox = true;

namespace {

// The kernel gives up after 40 links on one lookup; an open of such a path fails anyway.
const int kMaxLinks = 40;

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& p : parts) path += "/" + p;
  return path.empty() ? "/" : path;
}

bool Within(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  if (path.size() < root.size()) return false;
  for (size_t i = 0; i < root.size(); i++)
    if (path[i] != root[i]) return false;
  return true;
}

// `path` applied to `at` without looking at the disk: ".." drops the last component.
std::vector<std::string> Lexical(std::vector<std::string> at, const std::string& path) {
  for (const std::string& c : Split(path)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!at.empty()) at.pop_back();
    } else {
      at.push_back(c);
    }
  }
  return at;
}

// `path` applied to `at` with every symbolic link on the way replaced by its target.
// Components that do not exist are taken as they stand: nothing below them can be a link.
// False when the links go round in a loop.
bool Resolved(std::vector<std::string>& at, const std::string& path) {
  std::vector<std::string> first = Split(path);
  std::deque<std::string> pending(first.begin(), first.end());
  int links = 0;
  while (!pending.empty()) {
    std::string c = pending.front();
    pending.pop_front();
    if (c == ".") continue;
    if (c == "..") {
      if (!at.empty()) at.pop_back();
      continue;
    }
    at.push_back(c);
    std::string here = Join(at);
    struct stat st;
    if (lstat(here.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    if (++links > kMaxLinks) return false;
    std::vector<char> target(4096);
    ssize_t n = readlink(here.c_str(), target.data(), target.size());
    if (n < 0 || (size_t)n >= target.size()) return false;
    std::string link(target.data(), (size_t)n);
    at.pop_back();
    if (!link.empty() && link[0] == '/') at.clear();
    std::vector<std::string> parts = Split(link);
    pending.insert(pending.begin(), parts.begin(), parts.end());
  }
  return true;
}

}  // namespace

const char* sandbox_Refusal(const char* path) {
  if (!sandbox || !path || !path[0]) return nullptr;  // the empty name opens nothing anyway
  if (path[0] == '/' || path[0] == '\\') return "it is an absolute path";
  std::vector<char> cwd(4096);
  while (!getcwd(cwd.data(), cwd.size())) {
    if (cwd.size() > (1u << 20)) return "the game folder cannot be found";
    cwd.resize(cwd.size() * 2);
  }
  // getcwd names the folder without symbolic links, so components compare as they stand.
  std::vector<std::string> root = Split(cwd.data());
  if (!Within(Lexical(root, path), root)) return "it climbs out of the game folder";
  std::vector<std::string> at = root;
  if (!Resolved(at, path)) return "its symbolic links go round in a loop";
  if (!Within(at, root)) return "a symbolic link in it leads out of the game folder";
  return nullptr;
}

void sandbox_LogRefusal(const char* path, const char* why) { log("sandbox: refused %s: %s", path, why); }

bool sandbox_Allows(const char* path) {
  const char* why = sandbox_Refusal(path);
  if (why) sandbox_LogRefusal(path, why);
  return !why;
}

}  // namespace h3
