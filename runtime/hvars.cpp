// Engine variables: the rows of libvars.def read and written as engine state, the string
// rows, and the script's own globals looked up by name.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bytecode/tables.h"
#include "core/text.h"
#include "core/timer.h"
#include "engine/chr.h"
#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"
#include "engine/sprites.h"
#include "graphics/image.h"
#include "graphics/video.h"
#include "input/controls.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "runtime/HCCore.h"
#include "runtime/scriptmem.h"

namespace h3 {

namespace {
// Layer accessors: every layer is invalid without a map.
bool ValidLayer(int l) { return current_map != nullptr && l >= 0 && l < current_map->layercount; }

// Parallax factors as scripts see them: 16.16 fixed point, truncated toward zero.
int ParallaxAsFixed(double p) {
  // Example: a factor of 0.5 becomes 32768 and -1.5 becomes -98304. The range checks come before
  // the cast because converting an out-of-range double to int is undefined.
  double v = p * 65536.0;
  // The comparison is negated so that a NaN, which fails every ordering test, lands here too; v !=
  // v then tells it apart and gives 0, while a value at or below the int minimum gives INT32_MIN.
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  return v >= 2147483647.0 ? INT32_MAX : (int)v;
}

// The wheel is a float: an int written to it may round up past the int range.
int WheelAsInt() {
  // INT32_MAX has no exact float: writing 2147483647 to the wheel stores 2147483648.0f, which
  // would not fit the cast below. This check hands 2147483647 back instead.
  if (mwheel >= 2147483648.0f) return INT32_MAX;
  if (mwheel <= -2147483648.0f) return INT32_MIN;
  return (int)mwheel;
}

// The entity rows of the table (e already checked); the hot-box rows read the sprite's.
int ReadEntityVar(const Entity* e, int row) {
  // The default branch stands for hv_entity_obstructable, so the caller must pass just the entity
  // rows. ReadHVar ensures this by listing them before it calls here.
  switch (row) {
    case hv_entity_x: return e->getx();
    case hv_entity_y: return e->gety();
    case hv_entity_specframe: return e->specframe;
    case hv_entity_frame: return e->frame;
    // An entity without a sprite set reads 0 for its four hot-box rows instead of following a null
    // pointer.
    case hv_entity_hotx: return e->chr ? e->chr->hotx : 0;
    case hv_entity_hoty: return e->chr ? e->chr->hoty : 0;
    case hv_entity_hotw: return e->chr ? e->chr->hotw : 0;
    case hv_entity_hoth: return e->chr ? e->chr->hoth : 0;
    case hv_entity_movecode: return e->movecode;
    case hv_entity_face: return e->face;
    case hv_entity_speed: return e->getspeed();
    case hv_entity_visible: return e->visible;
    case hv_entity_obstruct: return e->obstruct;
    default: return e->obstructable;
  }
}

// Stores one entity row; the caller has already checked the entity. Position goes through setxy
// with the other coordinate read back from the entity, so writing x passes the present y along.
// The three flags are reduced to 0 or 1, so writing 5 to visible stores 1. As in the reader,
// default means obstructable, and WriteHVar lists the rows that may arrive here: the frame,
// hot-box and movecode rows are left out there and end in its error.
void WriteEntityVar(Entity* e, int row, int value) {
  switch (row) {
    case hv_entity_x: e->setxy(value, e->gety()); return;
    case hv_entity_y: e->setxy(e->getx(), value); return;
    case hv_entity_specframe: e->specframe = value; return;
    case hv_entity_face: e->setface(value); return;
    case hv_entity_speed: e->setspeed(value); return;
    case hv_entity_visible: e->visible = value != 0; return;
    case hv_entity_obstruct: e->obstruct = value != 0; return;
    default: e->obstructable = value != 0; return;
  }
}

// Bytes moved by a dma row. Signed and unsigned rows of one size share a width; the default of 4
// serves the two quad rows.
int DmaWidth(int row) {
  switch (row) {
    case hv_dma_byte:
    case hv_dma_sbyte: return 1;
    case hv_dma_word:
    case hv_dma_sword: return 2;
    default: return 4;
  }
}
}  // namespace

// Reads an integer engine variable. The indexed flag picks one of two separate sets of rows, and
// arg matters just for the indexed set. A bad arg on a known entity, sprite or layer row yields a
// fixed value, whereas an unknown row goes to hcerr. No return follows those hcerr calls, so the
// function counts on hcerr not coming back: after the first one, control would run on into the
// indexed switch.
int HCCore::ReadHVar(int index, bool indexed, int arg) {
  if (!indexed) {
    switch (index) {
      case hv_systemtime: return systemtime;
      case hv_timer: return hctimer;
      case hv_lastpressed: return lastpressed;
      case hv_mouse_x: return mouse_x;
      case hv_mouse_y: return mouse_y;
      case hv_mouse_l: return mouse_l;
      case hv_mouse_r: return mouse_r;
      case hv_mouse_m: return mouse_m;
      case hv_mouse_w: return WheelAsInt();
      case hv_sysdate_year: return getYear();
      case hv_sysdate_month: return getMonth();
      case hv_sysdate_day: return getDay();
      case hv_sysdate_dayofweek: return getDayOfWeek();
      case hv_systime_hour: return getHour();
      case hv_systime_minute: return getMinute();
      case hv_systime_second: return getSecond();
      // The system has one joystick record; every value of joystick reads it.
      case hv_joystick: return cur_stick;
      case hv_joy_active: return sticks.active;
      case hv_joy_up: return sticks.up;
      case hv_joy_down: return sticks.down;
      case hv_joy_left: return sticks.left;
      case hv_joy_right: return sticks.right;
      case hv_joy_analogx: return sticks.analogx;
      case hv_joy_analogy: return sticks.analogy;
      case hv_up: return up;
      case hv_down: return down;
      case hv_left: return left;
      case hv_right: return right;
      case hv_b1: return b1;
      case hv_b2: return b2;
      case hv_b3: return b3;
      case hv_b4: return b4;
      case hv_event_tx: return event_tx;
      case hv_event_ty: return event_ty;
      case hv_event_zone: return event_zone;
      case hv_event_entity: return event_entity;
      case hv_event_param: return event_param;
      case hv_xwin: return xwin;
      case hv_ywin: return ywin;
      case hv_cameratracking: return cameratracking;
      case hv_entities: return entities;
      case hv_transcolor: return transColor;
      // Before a game window exists the handle reads as 0.
      case hv_gamewindow: return gameWindow ? gameWindow->getHandle() : 0;
      case hv_lastkey: return lastkey;
      // The map rows read 0 while no map is loaded, so a script can query them at any time.
      case hv_curmap_w: return current_map ? current_map->w : 0;
      case hv_curmap_h: return current_map ? current_map->h : 0;
      case hv_curmap_startx: return current_map ? current_map->startx : 0;
      case hv_curmap_starty: return current_map ? current_map->starty : 0;
      // This row merely tells whether a map is loaded: the 2 is a constant, not taken from the
      // map.
      case hv_curmap_tileset: return current_map ? 2 : 0;
      case hv_cameratracker: return cameratracker;
      case hv_playerstep: return playerstep;
      case hv_playerdiagonals: return playerdiagonals ? 1 : 0;
      default: hcerr("Unknown HVAR0 (%d)", index);
    }
  }
  switch (index) {
    // Scan codes outside the key array and buttons outside the record read 0.
    case hv_key: return arg >= 0 && arg < 256 ? keys[arg] : 0;
    case hv_joy_button: return arg >= 0 && arg < 32 ? sticks.button[arg] : 0;
    case hv_entity_x:
    case hv_entity_y:
    case hv_entity_specframe:
    case hv_entity_frame:
    case hv_entity_hotx:
    case hv_entity_hoty:
    case hv_entity_hotw:
    case hv_entity_hoth:
    case hv_entity_movecode:
    case hv_entity_face:
    case hv_entity_speed:
    case hv_entity_visible:
    case hv_entity_obstruct:
    case hv_entity_obstructable:
      // The check has to come before entity[arg] is touched; a bad entity number reads as 0 and
      // raises no error.
      if (!ValidEntity(arg)) return 0;
      return ReadEntityVar(entity[arg], index);
    case hv_dma_byte:
    case hv_dma_sbyte:
    case hv_dma_word:
    case hv_dma_quad:
    case hv_dma_squad: return (int)script_memory.Read(arg, DmaWidth(index));
    // The cast to int16_t carries the sign of the 16-bit value into the int: a stored 65535 comes
    // back as -1, and 32767 stays 32767.
    case hv_dma_sword: return (int16_t)script_memory.Read(arg, 2);
    case hv_sprite_x:
    case hv_sprite_y:
    case hv_sprite_sc:
    case hv_sprite_image:
    case hv_sprite_lucent:
    case hv_sprite_addsub:
    case hv_sprite_alphamap:
      // Sprite numbers run from 0 to kSpriteCount - 1; others read 0. SpriteField returns a
      // pointer to the field, so WriteHVar can use the same lookup for storing.
      if (arg < 0 || arg >= kSpriteCount) return 0;
      return *SpriteField(sprites[arg], index);
    case hv_layer_lucent:
    case hv_layer_parallaxx:
    case hv_layer_parallaxy:
      // A bad layer, or no map at all, reads -1 here, unlike the 0 that bad entities and sprites
      // give.
      if (!ValidLayer(arg)) return -1;
      if (index == hv_layer_lucent) return current_map->layers[arg]->lucent;
      return ParallaxAsFixed(index == hv_layer_parallaxx ? current_map->layers[arg]->parallaxx
                                                         : current_map->layers[arg]->parallaxy);
    default: hcerr("Unknown HVAR1 (%d, %d)", index, arg);
  }
}

// Stores an integer engine variable, with the same split into plain and indexed rows as ReadHVar.
// Fewer rows are accepted than can be read: the system time and date, the event values and the map
// dimensions, for example, have no case here and reach hcerr. A bad entity, sprite, layer or key
// number is not an error; the write is dropped.
void HCCore::WriteHVar(int index, bool indexed, int arg, int value) {
  if (!indexed) {
    switch (index) {
      case hv_timer: hctimer = value; return;
      // The key and control rows keep the low 8 bits of the value, so 256 is stored as 0 and -1 as
      // 255.
      case hv_lastpressed: lastpressed = (unsigned char)value; return;
      // The mouse position is set through mouse_set, which takes both coordinates, so the one not
      // being written is passed at its current value.
      case hv_mouse_x: mouse_set(value, mouse_y); return;
      case hv_mouse_y: mouse_set(mouse_x, value); return;
      case hv_mouse_l: mouse_l = value; return;
      case hv_mouse_r: mouse_r = value; return;
      case hv_mouse_m: mouse_m = value; return;
      case hv_mouse_w: mwheel = (float)value; return;
      // A joystick number above 3 falls back to 0: writing 4 selects 0.
      case hv_joystick: cur_stick = value > 3 ? 0 : value; return;
      case hv_up: up = (unsigned char)value; return;
      case hv_down: down = (unsigned char)value; return;
      case hv_left: left = (unsigned char)value; return;
      case hv_right: right = (unsigned char)value; return;
      case hv_b1: b1 = (unsigned char)value; return;
      case hv_b2: b2 = (unsigned char)value; return;
      case hv_b3: b3 = (unsigned char)value; return;
      case hv_b4: b4 = (unsigned char)value; return;
      case hv_transcolor: transColor = value; return;
      case hv_lastkey: lastkey = (unsigned char)value; return;
      case hv_xwin: xwin = value; return;
      case hv_ywin: ywin = value; return;
      case hv_cameratracking: cameratracking = value; return;
      case hv_cameratracker: cameratracker = value; return;
      // The step is kept at 1 or more; writing 0 or -5 stores 1.
      case hv_playerstep: playerstep = value < 1 ? 1 : value; return;
      case hv_playerdiagonals: playerdiagonals = value != 0; return;
      default: hcerr("Unknown HVAR0 (%d) (set %d)", index, value);
    }
  }
  switch (index) {
    case hv_key:
      if (arg >= 0 && arg < 256) keys[arg] = (unsigned char)value;
      return;
    case hv_entity_x:
    case hv_entity_y:
    case hv_entity_specframe:
    case hv_entity_face:
    case hv_entity_speed:
    case hv_entity_visible:
    case hv_entity_obstruct:
    case hv_entity_obstructable:
      if (ValidEntity(arg)) WriteEntityVar(entity[arg], index, value);
      return;
    case hv_dma_byte:
    case hv_dma_sbyte:
    case hv_dma_word:
    case hv_dma_sword:
    case hv_dma_quad:
    // Signed and unsigned rows need no separate handling on a write, since the bit pattern is the
    // same either way: -1 is passed on as 0xFFFFFFFF together with the width of the row.
    case hv_dma_squad: script_memory.Write(arg, DmaWidth(index), (uint32_t)value); return;
    case hv_sprite_x:
    case hv_sprite_y:
    case hv_sprite_sc:
    case hv_sprite_image:
    case hv_sprite_lucent:
    case hv_sprite_addsub:
    case hv_sprite_alphamap:
      if (arg < 0 || arg >= kSpriteCount) return;
      *SpriteField(sprites[arg], index) = value;
      return;
    case hv_layer_lucent:
    case hv_layer_parallaxx:
    case hv_layer_parallaxy:
      // ValidLayer also covers the case of no map, so current_map can be followed below.
      if (!ValidLayer(arg)) return;
      // Lucent is stored as given, while parallax arrives in 16.16 fixed point and is divided back
      // to a factor: 32768 becomes 0.5. This is the inverse of ParallaxAsFixed.
      if (index == hv_layer_lucent)
        current_map->layers[arg]->lucent = value;
      else if (index == hv_layer_parallaxx)
        current_map->layers[arg]->SetParallaxX(value / 65536.0);
      else
        current_map->layers[arg]->SetParallaxY(value / 65536.0);
      return;
    default: hcerr("Unknown HVAR1 (%d, %d) (set %d)", index, arg, value);
  }
}

// Appends the string row to out and leaves what is already there, so a caller can build up a
// longer string from several pieces. With no map, or a bad entity number, nothing is added.
void HCCore::ReadHStr(int index, bool indexed, int arg, std::string& out) {
  if (!indexed) {
    switch (index) {
      case hv_curmap_name:
      case hv_curmap_rstring:
      case hv_curmap_music:
      case hv_curmap_path:
        if (!current_map) return;  // empty without a map
        out += index == hv_curmap_name      ? current_map->name
               : index == hv_curmap_rstring ? current_map->rstring
               : index == hv_curmap_music   ? current_map->music
                                            : current_map->path;
        return;
      case hv_clipboard_text: return;  // there is no clipboard on this platform
      default: hcerr("HCCore::ProcessString() - bad HSTR0 (%d)", index);
    }
  }
  switch (index) {
    case hv_entity_script:
      if (ValidEntity(arg)) out += entity[arg]->script.std();
      return;
    case hv_entity_chr:
      // An entity may have no sprite set, so both the entity and its chr are checked before the
      // file name is read.
      if (ValidEntity(arg) && entity[arg]->chr) out += entity[arg]->chr->filename.std();
      return;
    default: hcerr("HCCore::ProcessString() - bad HSTR1 (%d, %d)", index, arg);
  }
}

// Checks that a string row may be assigned, without storing anything. WriteHStr does not repeat
// this test and would treat any other indexed row as hv_entity_chr, so the check must be made
// before it. The map's name, music and path can be read but are refused here.
void HCCore::CheckHStrWrite(int index, bool indexed, int arg) {
  if (!indexed) {
    if (index != hv_curmap_rstring && index != hv_clipboard_text) hcerr("HCCore::HandleAssign() - bad HSTR0 (%d)", index);
  } else if (index != hv_entity_script && index != hv_entity_chr) {
    hcerr("HCCore::HandleAssign() - bad HSTR1 (%d, %d)", index, arg);
  }
}

// Stores a string row that CheckHStrWrite has accepted. A clipboard write passes that check and is
// then ignored here, as is a render string written while no map is loaded.
void HCCore::WriteHStr(int index, bool indexed, int arg, const string& value) {
  if (!indexed) {
    if (index == hv_curmap_rstring && current_map) {
      // The field holds 255 characters: a longer render string is cut there.
      snprintf(current_map->rstring, sizeof current_map->rstring, "%s", value.c_str());
      vstrupr(current_map->rstring);
    }
    return;
  }
  // A bad entity number drops the write silently, as in WriteHVar.
  if (!ValidEntity(arg)) return;
  if (index == hv_entity_script) entity[arg]->script = value;
  else entity[arg]->set_chr(value);
}

// ---------------------------------------------------------------------------------------
// Script globals by name.

template <typename Var>
static const Var* FindVar(const std::vector<Var>& vars, const char* name) {
  // Names match without regard to case, and the first match wins. The result points into the
  // vector, so it must not be kept across a change to that vector.
  for (const Var& v : vars)
    if (strcasecmp(v.name, name) == 0) return &v;
  return nullptr;
}

// Storage slot of element i of the variable (flat), or -1.
template <typename Var>
static int Slot(const Var* v, int i, int storage_size) {
  // A null v means the name was not found, so callers can pass the result of FindVar straight in.
  // With offset 10 and size 4, i = 3 gives slot 13 and i = 4 gives -1.
  if (!v || i < 0 || i >= v->size) return -1;
  // The sum is made in 64 bits so that a large offset cannot overflow int before it is compared
  // with the storage size.
  int64_t slot = (int64_t)v->offset + i;
  return slot >= 0 && slot < storage_size ? (int)slot : -1;
}

// A plain variable is treated as element 0, so using the name of an array here reaches its first
// element.
int HCCore::GetInt(const char* name) const { return GetIntArray(name, 0); }
void HCCore::SetInt(const char* name, int value) { SetIntArray(name, 0, value); }

// An unknown name and an index out of range both read as 0, so the result alone does not tell them
// from a stored 0.
int HCCore::GetIntArray(const char* name, int i) const {
  int slot = Slot(FindVar(global_ints, name), i, int_storage_size);
  return slot < 0 ? 0 : int_storage[slot];
}

// A write to an unknown name or a bad index is dropped without an error; no variable is created.
void HCCore::SetIntArray(const char* name, int i, int value) {
  int slot = Slot(FindVar(global_ints, name), i, int_storage_size);
  if (slot >= 0) int_storage[slot] = value;
}

string HCCore::GetStr(const char* name) const { return GetStrArray(name, 0); }
void HCCore::SetStr(const char* name, const string& value) { SetStrArray(name, 0, value); }

// The string counterpart of GetIntArray, with an empty string for an unknown name or a bad index.
string HCCore::GetStrArray(const char* name, int i) const {
  int slot = Slot(FindVar(global_strings, name), i, string_storage_size);
  return slot < 0 ? string() : string_storage[slot];
}

void HCCore::SetStrArray(const char* name, int i, const string& value) {
  int slot = Slot(FindVar(global_strings, name), i, string_storage_size);
  if (slot >= 0) string_storage[slot] = value;
}

// Writes the script's globals to the listing as declarations, ints first and then strings, such as
// "int grid[3][4];". Without an open listing file it does nothing.
void HCCore::WriteGlobalVars() {
  if (!listing_file) return;
  for (const int_t& v : global_ints) {
    fprintf(listing_file, "int %s", v.name);
    // A variable with a dimcount of 0 skips this loop and is listed as a bare name.
    for (int d = 0; d < v.dimcount; d++) fprintf(listing_file, "[%d]", v.dims[d]);
    fprintf(listing_file, ";\n");
  }
  // The blank line closes the group of ints and is written even when there are none.
  fprintf(listing_file, "\n");
  for (const string_t& v : global_strings) {
    fprintf(listing_file, "string %s", v.name);
    for (int d = 0; d < v.dimcount; d++) fprintf(listing_file, "[%d]", v.dims[d]);
    fprintf(listing_file, ";\n");
  }
  fprintf(listing_file, "\n");
}

}  // namespace h3
