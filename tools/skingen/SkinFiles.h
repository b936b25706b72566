// File steps shared by the generators of the companion programs' skins: copying a source file into
// the device image and writing a drawn image. Each returns false with a message in *error.
#pragma once

#include <filesystem>
#include <string>

class Surface;

bool CopySkinFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);
// A 24-bit PNG of the surface; a null surface is a drawing that failed.
bool WriteSkinImage(Surface* surface, const std::filesystem::path& path, std::string* error);
// The language folders res\<code>\ of the source: the texts file of each is copied for each language
// the image ships (a folder res\<code>\ in the output), or for every language with allLanguages.
bool CopyLanguageTexts(const std::filesystem::path& source, const std::filesystem::path& output, const char* file,
                       bool allLanguages, std::string* error);
