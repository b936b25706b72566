/*
 * Requests a factory reset with a reboot and deletes the settings files. OnAction sets the request
 * first and only then asks for the reboot. DeleteFactoryFiles is a separate static step that runs
 * the same deletion on two folders.
 */
#include "programs/shell/FactoryResetAction.h"

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/SkinManager.h"
#include "platform/Files.h"
#include "programs/shell/ShellActions.h"

namespace {

constexpr const char16_t* kFactoryFiles[] = {u"Velomar.reg", u"VidirOzirur.reg", u"vx.cdb", u"Navi.mvf", u"Started.reg"};

void DeleteIn(const String& folder) {
  const String wide(kEncodingWide, folder);
  std::u16string bare(wide.GetWide() ? wide.GetWide() : u"");
  // The attribute query gets the path without its trailing backslash, but a lone "\" stays. The
  // names below are joined to the unstripped path, so the folder must end in a backslash.
  if (bare.size() > 1 && bare.back() == u'\\') bare.pop_back();
  const ce::DWORD attributes = ce::GetFileAttributes(bare.c_str());
  if (attributes == ce::INVALID_FILE_ATTRIBUTES || !(attributes & ce::FILE_ATTRIBUTE_DIRECTORY)) return;
  FileSystem files;
  for (const char16_t* name : kFactoryFiles) files.DeleteRecursive(String::Concat(wide, String(name)));
}

}  // namespace

bool FactoryResetAction::OnAction(const char* action, SkinElement* element) {
  (void)action;
  actions_.RequestFactoryReset();
  return actions_.OnAction("Reboot", element);
}

void FactoryResetAction::DeleteFactoryFiles(const String& settingsFolder) {
  DeleteIn(String(u"\\My Flash Disk\\"));
  DeleteIn(settingsFolder);
}
