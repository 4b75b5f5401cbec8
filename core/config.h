// The configuration file: key/value lines read once at start, looked up by key.
// Keys match ignoring case; the first entry with a matching key wins every lookup.
#pragma once

#include <vector>

#include "core/string.h"

namespace h3 {

void cfg_Init(const char* filename);
bool cfg_KeyPresent(const char* key);
const char* cfg_GetKeyValue(const char* key);  // null when absent
int cfg_GetIntKeyValue(const char* key);       // -1 when absent
void cfg_SetKeyValue(const char* key, const char* value);
void cfg_SetDefaultKeyValue(const char* key, const char* value);
void cfg_DeleteKey(const char* key);
void cfg_WriteConfig();
std::vector<string> cfg_Tokenize(const char* key, char separator);

}  // namespace h3
