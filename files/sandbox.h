// The game folder as the boundary of every path a script names: absolute paths, ".." that
// climbs out and symbolic links that lead out are refused; pack members never come here.
#pragma once

namespace h3 {

// The configuration key `sandbox`: false lets scripts reach any path (a game maker's tools).
extern bool sandbox;

// Why `path` would leave the game folder (the working directory), or null when it stays
// inside or the check is off. Either slash separates; the name's case is kept as it is.
// Only looks at the file system (symbolic links are followed the way an open would).
const char* sandbox_Refusal(const char* path);

// The one log line of a refusal: the path and the reason.
void sandbox_LogRefusal(const char* path, const char* why);

// sandbox_Refusal with the refusal logged: true when the path may be opened.
bool sandbox_Allows(const char* path);

}  // namespace h3
