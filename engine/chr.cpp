// Character sprites: the loader with its strand language, frame look-up and drawing, the
// cache of 256 shared sprites, and the file writer.
#include "engine/chr.h"

#include <cstring>
#include <memory>

#include "core/log.h"
#include "core/text.h"
#include "engine/coords.h"
#include "engine/entity.h"
#include "engine/formats.h"
#include "engine/globals.h"
#include "files/cblock.h"
#include "files/vfile.h"
#include "graphics/draw.h"
#include "graphics/image.h"

namespace h3 {

// The longest walking animation, in ticks: nine-digit waits could otherwise ask for
// gigabytes of tick table.
constexpr int kMaxStrandTicks = 1 << 20;

namespace {

// Direction of each strand in file order: down, up, left, right, then 5-8.
constexpr int kStrandDir[8] = {2, 1, 3, 4, 5, 6, 7, 8};

// One cache slot. It owns its sprite: chr is null while used is false, and name is the key that
// RequestCHR compares.
struct CHRNode {
  CHR* chr = nullptr;
  std::string name;  // as requested
  bool used = false;
};
CHRNode chrnodes[kCHRSlots];

}  // namespace

CHR::CHR(const char* name) {
  VFILE* f = vopen(name);
  if (!f) err("CHR::CHR(), couldn't open %s", name);
  filename = name;
  try {
    if (ReadInt32(f) != kCHRSignature) err("CHR::CHR(), %s is not a valid CHR file!", name);
    if (ReadInt32(f) != kCHRVersion) err("CHR::CHR(), %s is not the correct CHR version!", name);
    bpp = ReadInt32(f);
    if (bpp != 24 && bpp != 32) err("CHR::CHR(), %s is neither 24-bpp or 32-bpp", name);
    ReadInt32(f);
    ReadInt32(f);
    hotx = ReadInt32(f);
    hoty = ReadInt32(f);
    hotw = ReadInt32(f);
    hoth = ReadInt32(f);
    framew = ReadInt32(f);
    frameh = ReadInt32(f);
    framecount = ReadInt32(f);
    // The file lists the idle frames as down, up, left, right, while idleframe is indexed by
    // facing, so slot 2 is read before slot 1.
    idleframe[2] = ReadInt32(f);
    idleframe[1] = ReadInt32(f);
    idleframe[3] = ReadInt32(f);
    idleframe[4] = ReadInt32(f);

    for (int d : kStrandDir) {
      int len = ReadInt32(f);
      if (len > kMaxStrand) err("Animation strand too long. %d", len);
      if (len < 0) err("CHR::CHR(), %s: negative animation strand length %d", name, len);
      char text[kMaxStrand + 1] = "";
      // The zero after the text is read along with it, so the longest strand of 253 exactly fills
      // the buffer. The next line ends the text even if the file holds another byte there.
      vread(text, len + 1, f);
      text[len] = 0;
      strandtext[d] = text;
      // The strand is measured first so that its table can be sized before ParseAnimation, which
      // never grows it, fills it in.
      strandlength[d] = GetAnimLength(text);
      strand[d].assign((size_t)strandlength[d], 0);
      ParseAnimation(d, text);
    }
    ReadInt32(f);
    ReadInt32(f);

    if (framew <= 0 || frameh <= 0 || framecount < 0)
      err("CHR::CHR(), %s has frames of %dx%d pixels, %d of them", name, framew, frameh, framecount);
    // Two 16x16 frames at 24 bpp make 16 * 16 * 2 * 3 = 1536 bytes. CheckBlock gets the size
    // before the buffer is allocated from it.
    int64_t bytes = SizeProduct(SizeProduct(SizeProduct(framew, frameh), framecount), bpp / 8);
    CheckBlock(f, bytes);
    std::vector<unsigned char> raw((size_t)bytes);
    cvread(raw.data(), (int)bytes, f);
    vclose(f);
    // Cleared so that an exception from the image conversion below doesn't make the handler close
    // the file a second time.
    f = nullptr;
    // The frames are stacked in one tall image, so frame n starts at row n * frameh.
    frames = bpp == 24 ? ImageFrom24bpp(raw.data(), framew, frameh * framecount)
                       : ImageFrom32bpp(raw.data(), framew, frameh * framecount);
  } catch (...) {
    // A fatal error that returns (tests, fuzzing) must leave nothing behind.
    if (f) vclose(f);
    throw;
  }
  frameview = new image();
  frameview->width = framew;
  frameview->height = frameh;
  frameview->pitch = frames->pitch;
  frameview->bpp = frames->bpp;
  frameview->shell = true;
  frameview->data = frames->data;
  frameview->SetClip(0, 0, framew - 1, frameh - 1);
}

CHR::~CHR() {
  // The view only borrows the pixels of frames, so it lets go of them before it is deleted.
  if (frameview) frameview->data = nullptr;
  delete frameview;
  delete frames;
}

int CHR::GetArg() {
  while (*parsepos_ == ' ') parsepos_++;
  int value = 0;
  // Nine digits at most keep the value inside an int. A tenth stays unread, and GetAnimLength then
  // rejects it as a command. No digits give 0.
  for (int digits = 0; digits < 9 && *parsepos_ >= '0' && *parsepos_ <= '9'; digits++)
    value = value * 10 + (*parsepos_++ - '0');
  return value;
}

// Adds up the waits only: "F0W2F1W3" gives 5 ticks and an empty text 0. Blanks are accepted only
// between a letter and its number.
int CHR::GetAnimLength(const char* text) {
  parsepos_ = text;
  int64_t length = 0;
  while (*parsepos_) {
    char c = *parsepos_++;
    if (c == 'F' || c == 'f') {
      GetArg();
    } else if (c == 'W' || c == 'w') {
      length += GetArg();  // at most 253 nine-digit waits: no overflow
    } else {
      err("CHR::GetAnimLength() - invalid animscript command! %c", c);
    }
  }
  if (length > kMaxStrandTicks) err("CHR::GetAnimLength() - animation strand longer than %d ticks", kMaxStrandTicks);
  return (int)length;
}

// Writes the current frame once for each tick waited: "F0W2F1W3" fills the table with 0, 0, 1, 1,
// 1. Waits before the first F show frame 0. Other letters need no error here, since GetAnimLength
// has already refused them.
void CHR::ParseAnimation(int dir, const char* text) {
  parsepos_ = text;
  int current = 0;
  size_t pos = 0;
  std::vector<int>& out = strand[dir];
  while (*parsepos_) {
    char c = *parsepos_++;
    if (c == 'F' || c == 'f') {
      current = GetArg();
    } else if (c == 'W' || c == 'w') {
      for (int n = GetArg(); n > 0 && pos < out.size(); n--) out[pos++] = current;
    }
  }
}

int CHR::GetFrame(int dir, int& tick) {
  if (dir < 1 || dir > 4) err("CHR::GetFrame() - invalid direction %d", dir);
  int len = strandlength[dir];
  // A strand without waits has no walking frames: the facing's idle frame stands in.
  if (len <= 0) {
    tick = 0;
    return idleframe[dir];
  }
  // The remainder keeps the sign of tick, so a negative one is lifted back into range: with 5
  // ticks, 7 becomes 2 and -1 becomes 4.
  tick %= len;
  if (tick < 0) tick += len;
  return strand[dir][tick];
}

void CHR::render(int x, int y, int frame, image* dest) {
  // Frame numbers in strands and idle frames are not checked on loading, so a bad one from the
  // file is caught here.
  if (frame < 0 || frame >= framecount)
    err("CHR::render(), frame requested is undefined (%d of %d)", frame, framecount);
  size_t bytes = frames->bpp == 32 ? 4 : 2;
  // The pitch counts pixels, hence the factor for bytes. With 16 rows, a pitch of 16 and 2 bytes a
  // pixel, frame 3 starts at byte 1536.
  frameview->data = static_cast<char*>(frames->data) + (size_t)frame * frameh * frames->pitch * bytes;
  // Positions and hot spots may each be any int: a corner beyond the screen is held far off
  // it, where the blitter clips it away.
  TBlit(FarOff((int64_t)x - hotx), FarOff((int64_t)y - hoty), frameview, dest);
}

CHR* RequestCHR(const char* filename) {
  for (;;) {
    int freeslot = -1;
    // The search goes on past the first free slot, because the sprite may be cached in a later
    // one.
    for (int i = 0; i < kCHRSlots; i++) {
      if (chrnodes[i].used) {
        if (!strcasecmp(chrnodes[i].name.c_str(), filename)) return chrnodes[i].chr;
      } else if (freeslot < 0) {
        freeslot = i;
      }
    }
    if (freeslot < 0) {
      // A successful cleanup has emptied at least one slot, so the next pass finds it.
      if (CleanupCHRs()) continue;
      err("Duuuuuuuuddddeeeeee.... you've run out of CHR cache slots!");
    }
    CHRNode& node = chrnodes[freeslot];
    // The slot is filled in only after the load, so a constructor that throws leaves it free.
    node.chr = new CHR(filename);
    node.name = filename;
    node.used = true;
    return node.chr;
  }
}

bool CleanupCHRs() {
  bool freed = false;
  for (CHRNode& node : chrnodes) {
    if (!node.used) continue;
    bool inuse = false;
    // Only the entities' chr pointers count as use; a sprite held anywhere else is freed here.
    for (int e = 0; e < entities && !inuse; e++) inuse = entity[e] && entity[e]->chr == node.chr;
    if (inuse) continue;
    delete node.chr;
    node = CHRNode();
    freed = true;
  }
  return freed;
}

// Entities keep their chr pointers, which dangle afterwards, so they must not be drawn again with
// them.
void FreeAllCHRs() {
  for (CHRNode& node : chrnodes) {
    delete node.chr;
    node = CHRNode();
  }
}

// Writes the fields in the order the CHR constructor reads them, with zeros for the numbers it
// skips. Nothing is validated, so sizes, strands and pixels must already agree.
std::vector<unsigned char> WriteCHR(const CHRData& chr) {
  std::vector<unsigned char> out;
  PutInt32(out, kCHRSignature);
  PutInt32(out, chr.version);
  PutInt32(out, chr.bpp);
  PutInt32(out, 0);
  PutInt32(out, 0);
  for (int v : {chr.hotx, chr.hoty, chr.hotw, chr.hoth, chr.framew, chr.frameh, chr.framecount}) PutInt32(out, v);
  for (int v : chr.idle) PutInt32(out, v);
  for (const std::string& s : chr.strands) {
    // The stored length leaves out the closing zero, which the loader allows for by reading one
    // byte more.
    PutInt32(out, (int)s.size());
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  PutInt32(out, 0);
  PutInt32(out, 0);
  PutBlock(out, chr.pixels.data(), chr.pixels.size());
  return out;
}

bool WriteCHR(const CHRData& chr, const char* filename) { return WriteBytes(WriteCHR(chr), filename); }

}  // namespace h3
