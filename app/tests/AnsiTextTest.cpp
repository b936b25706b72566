/*
 * Checks the conversions between code-page bytes and UTF-16 both ways, including empty text.
 */
#include <gtest/gtest.h>

#include "app/AnsiText.h"

namespace {

TEST(AnsiTextTest, RoundTripsTheCodePage) {
  EXPECT_EQ(WidenAnsi("Stra\xDF" "e"), u"Stra\u00DFe");
  EXPECT_EQ(NarrowAnsi(u"Stra\u00DFe"), "Stra\xDF" "e");
  EXPECT_EQ(WidenAnsi(""), u"");
  EXPECT_EQ(NarrowAnsi(u""), "");
}

}  // namespace
