// Where a skin resource (a skin file, bitmap, font) lies: the resource folder search over the
// skin base folder, the main skin file's folder and the program's folder, each with the
// resolution folders ("Skin480x272\" ...) ordered for the screen and the orientation folders.
// Paths are device paths with backslashes; every folder text ends with a backslash.
#pragma once

#include <string>

// The full path of the resource, or empty when none exists. A name starting with a backslash or
// with a colon as its second character is absolute and returned as it is. The last name and path
// found are remembered program-wide: the same name again gives the same path, and the folder of
// the last path is tried first for a new name.
std::string ResolveSkinFilePath(const char* name, const char* frameFolder);
// Forgets the remembered name and path (tests, and a change of the skin's folders).
void ResetSkinFileSearch();
// The resolution folders in the order tried for a screen of that size.
const char* const* ResolutionFoldersFor(int width, int height);
// The part after the last backslash (the whole text without one).
std::string CopyFileBaseName(const std::string& path);
// The part up to and including the last backslash, or a lone backslash without one.
std::string CopyFolderPath(const std::string& path);
