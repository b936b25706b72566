/*
 * Fills the category tree and type table from a skin-relative file: bytes pass through a ring
 * buffer to an XML reader, whose events a content handler turns into model entries.
 */
#include "mapview/PoiLayerManager.h"

#include <memory>
#include <string>

#include "foundation/BufferedStreamReader.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/File.h"
#include "foundation/XmlReader.h"
#include "mapview/PoiCategoryFileHandler.h"
#include "platform/Files.h"
#include "skin/SkinResourcePath.h"

namespace {

class IgnoreErrors : public XmlErrorHandler {
 public:
  void OnError() override {}
};

}  // namespace

void PoiLayerManager::Load() {
  // Emptied before the path is looked up, so each early return below leaves no types from the
  // previous load.
  Clear();
  const std::string path = ResolveSkinFilePath(kFileName, nullptr);
  if (path.empty()) return;
  File file(String(path.c_str()), ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) return;
  BufferedStreamReader reader(&file, kBufferBytes);
  Parse(&reader);
  file.Close();
}

bool PoiLayerManager::Parse(StreamReader* source) {
  std::unique_ptr<XmlReader> xml(CreateXmlReader());
  if (xml == nullptr) return true;
  PoiCategoryFileHandler content(tree_, registry_, skins_);
  IgnoreErrors errors;
  // The reader keeps using both local handlers until Parse returns.
  xml->SetContentHandler(&content);
  xml->SetErrorHandler(&errors);
  return xml->Parse(source);
}
