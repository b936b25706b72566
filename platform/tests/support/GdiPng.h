// Test helper: where tests leave pictures of what was drawn (written with platform/Png.h).
#pragma once

#include <string>

#include "platform/Png.h"
#include "platform/Types.h"

namespace ce::testsupport {

// The folder where tests leave their pictures (created on demand): "gdi-pictures" beside the test
// program, or $VELOMAR_PICTURES when set.
std::string PicturePath(const std::string& name);

}  // namespace ce::testsupport
