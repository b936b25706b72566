// The keyboard pool: one keyboard per name, made on first use.
#include <gtest/gtest.h>

#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/KeyboardLayoutPool.h"

namespace {

TEST(KeyboardLayoutPoolTest, OneKeyboardPerNameInAnyCase) {
  KeyboardLayoutPool pool;
  bool found = false;
  KeyboardBase* phone = pool.GetKeyboard("phonekeyboard", found);
  // The fatal check stops the test here on null, because the name comparison below dereferences
  // the pointer.
  ASSERT_NE(phone, nullptr);
  EXPECT_TRUE(found);
  EXPECT_STREQ(phone->GetKeyboardName(), "phonekeyboard");
  for (const char* name : {"PhoneKeyboard", "PHONEKEYBOARD", "pHoNeKeYbOaRd"}) {
    SCOPED_TRACE(name);
    // Cleared each pass so a true left by the previous lookup can't satisfy the check. Comparing
    // pointers then demands the same object, not merely an equal one.
    found = false;
    EXPECT_EQ(pool.GetKeyboard(name, found), phone);
    EXPECT_TRUE(found);
  }
  found = false;
  KeyboardBase* standard = pool.GetKeyboard("StandardKeyboard", found);
  KeyboardBase* ddp = pool.GetKeyboard("DDPKEYBOARD", found);
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(ddp, nullptr);
  EXPECT_STREQ(standard->GetKeyboardName(), "standardkeyboard");
  EXPECT_STREQ(ddp->GetKeyboardName(), "ddpkeyboard");
  EXPECT_NE(standard, phone);
  EXPECT_NE(ddp, phone);
  EXPECT_EQ(pool.GetKeyboard("standardkeyboard", found), standard);
  // The cast lets the list deduce one element type. "phonekeyboard2" and "phone" lengthen and
  // shorten a name already pooled, so prefix matching would fail here.
  for (const char* name : {static_cast<const char*>(nullptr), "", "builtinsip", "phonekeyboard2", "phone"}) {
    SCOPED_TRACE(name ? name : "(null)");
    // Starting from false, this shows a miss doesn't set the flag, not that it clears it.
    found = false;
    EXPECT_EQ(pool.GetKeyboard(name, found), nullptr);
    EXPECT_FALSE(found);
  }
}

}  // namespace
