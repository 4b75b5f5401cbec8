// The scripts' table of open files: handles 1..50, each a read slot on a virtual file (so
// packfile members can be read) or a write slot on a plain disk file, and their operations.
#pragma once

#include <cstdio>

#include "core/string.h"

namespace h3 {

struct VFILE;

const int FILE_READ = 1;
const int FILE_WRITE = 2;
const int kMaxScriptFiles = 50;

struct hcfile {
  int used;
  FILE* file;    // write slots
  VFILE* vfile;  // read slots
  int mode;      // FILE_READ, FILE_WRITE, 0 closed
};

// Slot 0 is never used, so 0 can mean "no file".
extern hcfile hcfiles[kMaxScriptFiles + 1];

// Closes whatever is open and empties the table (library start-up, tests).
void ClearFileTable();

// Every operation takes its arguments already read from the script; a bad handle or a
// wrong-mode slot is an execution error with the builtin's own message.
int hcfile_Open(const string& name, int mode);  // 0 (and a log line) when the open fails
void hcfile_Close(int handle);
void hcfile_Write(int handle, const string& text);
void hcfile_Writeln(int handle, const string& text);
string hcfile_Readln(int handle);
string hcfile_ReadToken(int handle);
void hcfile_SeekLine(int handle, int line);
int hcfile_EOF(int handle);
void hcfile_SeekPos(int handle, int offset, int whence);
int hcfile_CurrentPos(int handle);
void hcfile_WriteByte(int handle, int value);
void hcfile_WriteWord(int handle, int value);
void hcfile_WriteQuad(int handle, int value);
void hcfile_WriteString(int handle, const string& text);
int hcfile_ReadByte(int handle);
int hcfile_ReadWord(int handle);
int hcfile_ReadQuad(int handle);
string hcfile_ReadString(int handle);
string hcfile_ListPattern(const string& pattern);

// For file names that come from a network peer: refuses absolute paths, drive letters and "..".
void EnforceNoDirectories(const string& path);

}  // namespace h3
