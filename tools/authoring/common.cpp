// Shared pieces of the authoring tools: PNG pictures through libpng's simple interface,
// whole-file writes through temporary names, and the engine set up for exact pixels.
#include "tools/authoring/common.h"

#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/log.h"
#include "files/imagedecode.h"
#include "files/sandbox.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace fs = std::filesystem;

namespace h3tools {

void Fail(const std::string& message) { throw ToolError(message); }

// fread returns 0 both at the end and on an error, so ferror tells them apart, and it is asked
// before fclose ends the stream. An empty file gives an empty vector.
std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) Fail(path + ": cannot open: " + strerror(errno));
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  bool bad = ferror(f);
  fclose(f);
  if (bad) Fail(path + ": cannot read");
  return bytes;
}

Picture ReadPNG(const std::string& path) {
  std::vector<unsigned char> bytes = ReadWholeFile(path);
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    Fail(path + ": not a readable PNG image (" + png.message + ")");
  // The header alone has been read here, so an oversized picture is refused before its pixels are
  // allocated. The cast to long keeps the product from being computed in 32 bits.
  if (png.width > (unsigned)h3::kMaxImageSide || png.height > (unsigned)h3::kMaxImageSide ||
      (long)png.width * png.height > h3::kMaxImagePixels) {
    // After a successful begin_read the png_image owns libpng's read state. Finishing the read
    // would release it, so leaving early has to free it by hand.
    png_image_free(&png);
    Fail(path + ": " + std::to_string(png.width) + "x" + std::to_string(png.height) + " pixels is too large an image");
  }
  // Asking for RGBA makes the finishing call convert the file's own format to the four bytes a
  // pixel that Picture allocates. The row stride of 0 means packed rows.
  png.format = PNG_FORMAT_RGBA;
  Picture pic((int)png.width, (int)png.height);
  if (!png_image_finish_read(&png, nullptr, pic.px.data(), 0, nullptr))
    Fail(path + ": damaged PNG image (" + png.message + ")");
  return pic;
}

void WritePNG(const std::string& path, const Picture& pic) {
  bool opaque = true;
  // Index 3 is the first alpha byte. The scan stops at the first value other than 255, and a
  // single such pixel keeps the alpha channel in the file.
  for (size_t i = 3; i < pic.px.size() && opaque; i += 4) opaque = pic.px[i] == 255;
  std::vector<uint8_t> rgb;
  const uint8_t* data = pic.px.data();
  if (opaque) {
    rgb.reserve((size_t)pic.w * pic.h * 3);
    for (size_t i = 0; i < pic.px.size(); i += 4) rgb.insert(rgb.end(), &pic.px[i], &pic.px[i] + 3);
    data = rgb.data();
  }
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = (png_uint_32)pic.w;
  png.height = (png_uint_32)pic.h;
  png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size needed. The second call fills the buffer and
  // sets size to the bytes used, to which the buffer is then trimmed.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, data, 0, nullptr)) Fail(path + ": " + png.message);
  std::vector<unsigned char> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, data, 0, nullptr)) Fail(path + ": " + png.message);
  out.resize(size);
  WriteFileWhole(path, out);
}

namespace {

// Writes the bytes to a fresh temporary file beside `path`; returns its name.
std::string WriteTemporary(const std::string& path, const std::vector<unsigned char>& bytes) {
  // The temporary name stays in the target's folder because rename works only within one file
  // system. mkstemp replaces the X's in this very string.
  std::string temp = path + ".tmpXXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) Fail(path + ": cannot write: " + strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  // EIO stands in when errno is zero, so a short write is not mistaken for success.
  int err = done == bytes.size() ? 0 : errno ? errno : EIO;
  // close can report a delayed write error; an earlier error takes precedence.
  if (close(fd) != 0 && !err) err = errno;
  if (err) {
    unlink(temp.c_str());
    Fail(path + ": cannot write: " + strerror(err));
  }
  // mkstemp makes the file private; a game's files are ordinary ones.
  mode_t mask = umask(0);
  // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives the
  // file mode 0644.
  umask(mask);
  chmod(temp.c_str(), 0666 & ~mask);
  return temp;
}

}  // namespace

void WriteFileWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
  WriteFilesWhole({{path, bytes}});
}

void WriteFilesWhole(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files) {
  std::vector<std::string> temps;
  try {
    for (const auto& f : files) temps.push_back(WriteTemporary(f.first, f.second));
  } catch (...) {
    // WriteTemporary removes its own file when it fails, so only the finished ones are left to
    // remove here.
    for (const std::string& t : temps) unlink(t.c_str());
    throw;
  }
  for (size_t i = 0; i < files.size(); i++) {
    if (rename(temps[i].c_str(), files[i].first.c_str()) != 0) {
      int e = errno;
      // The error number was saved first because unlink may change errno. Files renamed before
      // this one keep their new contents.
      for (size_t k = i; k < temps.size(); k++) unlink(temps[k].c_str());
      Fail(files[i].first + ": cannot write: " + strerror(e));
    }
  }
}

TempFile::TempFile(const std::vector<unsigned char>& bytes) {
  path_ = (fs::temp_directory_path() / "h3toolXXXXXX").string();
  int fd = mkstemp(&path_[0]);
  if (fd < 0) Fail("cannot make a temporary file: " + std::string(strerror(errno)));
  bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  close(fd);
  if (!ok) {
    // A constructor that throws gets no destructor call, so the file is removed here.
    unlink(path_.c_str());
    Fail("cannot write the temporary file " + path_);
  }
}

TempFile::~TempFile() { unlink(path_.c_str()); }

QuietStderr::QuietStderr() {
  // Text already buffered must reach the real standard error before descriptor 2 is redirected.
  fflush(stderr);
  saved_ = dup(2);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 2);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  // Flushing comes before the restore, so text buffered in the meantime still goes where
  // descriptor 2 points now.
  fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, 2);
    close(saved_);
  }
}

void InitEngine32() {
  h3::err_SetHandler(h3::err_ThrowHandler);
  // The tools work on the game maker's own files wherever they are: the game-folder
  // boundary is for scripts of a running game.
  h3::sandbox = false;
  h3::vid_bpp = 32;
  h3::vid_bytesperpixel = 4;
  h3::dd_RegisterBlitters();
}

int RunTool(const char* tool, int argc, char** argv, const std::vector<ToolCommand>& commands, int (*usage)()) {
  if (argc < 2) return usage();
  InitEngine32();
  std::string cmd = argv[1];
  try {
    // The command sees just its own arguments: for "tool cut a.png" it gets argc 1 and argv[0]
    // "a.png".
    for (const ToolCommand& c : commands)
      if (cmd == c.name) return c.run(argc - 2, argv + 2);
  } catch (const ToolError& e) {
    fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const h3::FatalError& e) {
    fprintf(stderr, "%s: %s\n", tool, e.what());
    return 1;
  }
  return usage();
}

std::string RelativePath(const std::string& path, const std::string& base) {
  std::error_code ec;
  // weakly_canonical accepts paths that do not exist yet. With base /a/d, /a/b/c.png becomes
  // ../b/c.png.
  fs::path abs = fs::weakly_canonical(fs::absolute(path, ec), ec);
  fs::path b = fs::weakly_canonical(fs::absolute(base.empty() ? "." : base, ec), ec);
  fs::path rel = abs.lexically_relative(b);
  if (rel.empty()) return abs.generic_string();
  return rel.generic_string();
}

}  // namespace h3tools
