// h3pack: creates, lists, extracts and verifies packfiles, the archives a game ships its
// data in. It reads packs with the engine's own directory reader, so what it accepts mounts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "files/packwriter.h"
#include "files/vfile.h"

namespace fs = std::filesystem;
using namespace h3;

namespace {

const char* const kUsage =
    "usage:\n"
    "  h3pack create PACK [-C DIR] [-o] PATH...   pack files and folders (paths relative to DIR,\n"
    "                                             default .); -o sets the override flag of the\n"
    "                                             next PATH: a plain file of that name wins\n"
    "  h3pack list PACK                           size, flags (o = override) and name of each member\n"
    "  h3pack extract PACK [DIR]                  write every member below DIR (default .)\n"
    "  h3pack verify PACK [DIR]                   check the pack and, given DIR, that every member\n"
    "                                             equals the file of the same name below DIR\n";

// A pack file that create made before it failed; removed so no empty pack is left behind.
std::string created_pack;

// Installed by main as the handler for err. It ends the process, so code after a failed test that
// calls err can rely on the tested condition.
[[noreturn]] void exitOnFatal(const char*) {
  // The name is set only while create is at work on a pack that did not exist before, so a pack
  // that was already there is never removed.
  if (!created_pack.empty()) remove(created_pack.c_str());
  exit(1);
}

int usage() {
  fputs(kUsage, stderr);
  return 2;
}

// Binary mode keeps the bytes unchanged. For an empty file the << sets the fail bit on s, which
// does no harm: str() still gives the empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) err("h3pack: cannot read %s", path.string().c_str());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A member name: the path relative to the root, with '/' and no "./" parts.
std::string memberName(const fs::path& relative) {
  std::string name;
  // Normalising first turns "./data/../maps/town.map" into "maps/town.map". A ".." that survives
  // stands at the front, as in "../x", and really leads out of the root.
  for (const fs::path& part : relative.lexically_normal()) {
    std::string p = part.string();
    // A trailing slash yields an empty last part, which is dropped here.
    if (p.empty() || p == ".") continue;
    if (p == "..") err("h3pack: %s lies outside the folder being packed", relative.string().c_str());
    if (!name.empty()) name += '/';
    name += p;
  }
  return name;
}

void addPath(std::vector<PackMember>& members, const fs::path& root, const fs::path& item, bool override_flag,
             const fs::path& output) {
  fs::path full = root / item;
  std::vector<fs::path> files;
  if (fs::is_directory(full)) {
    // Only regular files are collected, so an empty folder leaves no trace in the pack.
    for (const auto& e : fs::recursive_directory_iterator(full))
      if (e.is_regular_file()) files.push_back(e.path());
  } else if (fs::is_regular_file(full)) {
    files.push_back(full);
  } else {
    err("h3pack: %s is neither a file nor a folder", full.string().c_str());
  }
  // Directory iteration has no fixed order. Sorting makes the same folder give the same member
  // order each time.
  std::sort(files.begin(), files.end());
  std::error_code ec;
  for (const fs::path& file : files) {
    // The overload with ec returns false on an error instead of throwing. It compares the files
    // themselves, so a different spelling of the pack's path is recognised too.
    if (fs::equivalent(file, output, ec)) continue;  // never pack the pack being written
    PackMember m;
    // Names are relative to the root and not to the item: with -C game and the item maps,
    // game/maps/town.map becomes "maps/town.map".
    m.name = memberName(file.lexically_relative(root));
    m.data = readFile(file);
    m.override_flag = override_flag;
    members.push_back(std::move(m));
  }
}

int create(int argc, char** argv) {
  if (argc < 1) return usage();
  const char* packPath = argv[0];
  fs::path root = ".";
  struct Item {
    fs::path path;
    bool override_flag;
  };
  // Items are only collected here and resolved after the loop, so -C applies to paths given before
  // it as well, and the last -C wins.
  std::vector<Item> items;
  bool override_next = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-C") && i + 1 < argc) {
      root = argv[++i];
    } else if (!strcmp(argv[i], "-o")) {
      // Holds for one path: in "-o a b" only a gets the flag. If a is a folder, the flag goes to
      // each file in it.
      override_next = true;
    } else {
      items.push_back({argv[i], override_next});
      override_next = false;
    }
  }
  if (items.empty()) return usage();
  // The pack must exist for a pack inside the folder being packed to be recognised.
  if (!fs::exists(packPath)) created_pack = packPath;
  // Append mode creates a missing file but leaves the contents of an existing pack alone until
  // pack_Write.
  if (FILE* f = fopen(packPath, "ab")) fclose(f);
  std::vector<PackMember> members;
  for (const Item& item : items) addPath(members, root, item.path, item.override_flag, packPath);
  // Each member is compared with those before it. This also catches a file given both by itself
  // and through its folder, as in "maps maps/town.map".
  for (size_t i = 0; i < members.size(); i++)
    for (size_t k = 0; k < i; k++)
      if (fncmp(members[k].name.c_str(), members[i].name.c_str()) == 0)
        err("h3pack: %s is given twice", members[i].name.c_str());
  // All members are in memory by now, so an unreadable input file stops the run before an old pack
  // is replaced.
  pack_Write(packPath, members);
  // The pack is complete, so the exit handler must no longer remove it.
  created_pack.clear();
  return 0;
}

// Owns the open file for as long as the object lives. Do not copy it, since both copies would
// close the same file.
struct OpenPack {
  FILE* file;
  std::vector<PackEntry> entries;
  explicit OpenPack(const char* path) {
    file = fopen(path, "rb");
    if (!file) err("h3pack: cannot open %s", path);
    entries = pack_ReadDirectory(file, path);
  }
  ~OpenPack() { fclose(file); }
  std::string data(const PackEntry& e) {
    // The buffer gets its full size first and is read into directly. A member of size 0 passes, as
    // 0 bytes are asked for and 0 are read, while a short read is an error.
    std::string s((size_t)e.size, '\0');
    if (fseek(file, e.start, SEEK_SET) != 0 || fread(&s[0], 1, s.size(), file) != s.size())
      err("h3pack: cannot read member %s", e.name.c_str());
    return s;
  }
};

int list(int argc, char** argv) {
  if (argc != 1) return usage();
  OpenPack p(argv[0]);
  for (const PackEntry& e : p.entries) printf("%10d %c %s\n", e.size, e.override_flag ? 'o' : '-', e.name.c_str());
  return 0;
}

// Member names come from the pack, so they must not reach outside the target folder.
fs::path safeTarget(const fs::path& dir, const std::string& name) {
  fs::path rel(name);
  // An absolute path has to be refused because dir / rel would then drop dir altogether.
  if (name.empty() || rel.is_absolute()) err("h3pack: refusing to extract %s", name.c_str());
  // Whole path parts are compared, so "a..b" is accepted, while "maps/../x" is refused even though
  // it would stay inside the folder.
  for (const fs::path& part : rel)
    if (part == "..") err("h3pack: refusing to extract %s", name.c_str());
  return dir / rel;
}

int extract(int argc, char** argv) {
  if (argc < 1 || argc > 2) return usage();
  fs::path dir = argc == 2 ? argv[1] : ".";
  OpenPack p(argv[0]);
  for (const PackEntry& e : p.entries) {
    fs::path target = safeTarget(dir, e.name);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    std::string bytes = p.data(e);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    // One test covers both opening and writing: if the open failed, the fail bit is still set
    // here.
    if (!out) err("h3pack: cannot write %s", target.string().c_str());
  }
  return 0;
}

// Looks only from the pack's side: files below DIR that the pack does not hold are not reported.
int verify(int argc, char** argv) {
  if (argc < 1 || argc > 2) return usage();
  OpenPack p(argv[0]);
  int problems = 0;
  for (size_t i = 0; i < p.entries.size(); i++) {
    const PackEntry& e = p.entries[i];
    for (size_t k = 0; k < i; k++)
      if (fncmp(p.entries[k].name.c_str(), e.name.c_str()) == 0) {
        printf("duplicate: %s (only the first member of that name is ever opened)\n", e.name.c_str());
        problems++;
        // Stops at the first match, so a third member of the same name adds one problem and not
        // two.
        break;
      }
    // Read even without a DIR, since this is what shows that each member's bytes are really there.
    std::string bytes = p.data(e);
    if (argc == 2) {
      fs::path file = fs::path(argv[1]) / e.name;
      if (!fs::is_regular_file(file)) {
        printf("missing: %s\n", file.string().c_str());
        problems++;
      } else if (readFile(file) != bytes) {
        printf("differs: %s\n", e.name.c_str());
        problems++;
      }
    }
  }
  if (problems) {
    printf("%s: %d problem%s\n", argv[0], problems, problems == 1 ? "" : "s");
    return 1;
  }
  printf("%s: ok, %d members\n", argv[0], (int)p.entries.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any command runs, as they all report failures through err.
  err_SetHandler(exitOnFatal);
  // Each command needs at least a pack, so fewer than three words is a usage error. The commands
  // then get argv[0] as the pack.
  if (argc < 3) return usage();
  std::string cmd = argv[1];
  if (cmd == "create") return create(argc - 2, argv + 2);
  if (cmd == "list") return list(argc - 2, argv + 2);
  if (cmd == "extract") return extract(argc - 2, argv + 2);
  if (cmd == "verify") return verify(argc - 2, argv + 2);
  return usage();
}
