// The packer's work: the program folder of a prepared device image made into an install package.
// Files are packed under their names relative to the folder ("Skin480x272\MMButton.png"); the
// image's programs are links to the build's executables, recorded as links in "install.ini" (a
// test package stays small) or, with `whole`, packed with their targets' contents (a real medium).
#pragma once

#include <string>

#include "platform/cabinstaller/InstallPackage.h"

struct PackOptions {
  std::string image;                          // host folder of the device image
  std::string folder = "\\Storage\\Velomar";  // the program folder, a device path of the image
  std::string destination;                    // where the installer puts it; empty: `folder`
  std::string version = "2.3A";
  bool whole = false;                         // pack what links point at, not the links
};

// False with a message for a folder that is missing, a name the installer would refuse, a link
// that leads nowhere or to a folder (without `whole`), or a package over the reader's limits.
bool PackProgramFolder(const PackOptions& options, ce::InstallPackage& package, std::string* error);
