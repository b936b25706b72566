// The library's string, skip list, formatter and named primitives.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/audiomanager_src/util/UtCStringEx.h"
#include "foundation/audiomanager_src/util/UtEvent.h"
#include "foundation/audiomanager_src/util/UtFormat.h"
#include "foundation/audiomanager_src/util/UtSkipList.h"
#include "foundation/audiomanager_src/util/UtSmartPtr.h"
#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/NamedObject.h"

namespace {

// Uses the stored length instead of the terminator, so a wrong length makes a comparison fail.
std::u16string Text(const UtCStringEx& s) { return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength())); }

UtCStringEx Make(const char16_t* text) {
  UtCStringEx s;
  s.AssignText(text, -1);
  return s;
}

// The search goes on behind each match in the old text, so inserted text is not searched again.
// That is why ".log" to "2.log" ends after one replacement, and "aaa" with "a" to "bb" gives
// three.
TEST(UtCStringExTest, ReplaceChangesEveryOccurrence) {
  const struct {
    const char16_t* text;
    const char16_t* from;
    const char16_t* to;
    int count;
    const char16_t* result;
  } cases[] = {
      {u"\\A.exe\\B.exe", u".exe", u".log", 2, u"\\A.log\\B.log"},
      {u"\\Nav.log", u".log", u"2.log", 1, u"\\Nav2.log"},
      {u"aaa", u"a", u"bb", 3, u"bbbbbb"},
      {u"abc", u"b", u"", 1, u"ac"},
      {u"abc", u"abc", u"", 1, u""},
      {u"abc", u"", u"x", 0, u"abc"},
      {u"abc", nullptr, u"x", 0, u"abc"},
      {u"abc", u"z", u"x", 0, u"abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    UtCStringEx s = Make(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count);
    EXPECT_EQ(Text(s), c.result);
  }
}

TEST(UtCStringExTest, CopiesShareUntilOneWrites) {
  UtCStringEx empty;
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.GetCapacity(), 0);
  EXPECT_GE(empty.RefCount(), 2);  // the nil block is never freed

  UtCStringEx a = Make(u"shared");
  UtCStringEx b(a);
  EXPECT_EQ(a.GetString(), b.GetString());
  EXPECT_EQ(a.RefCount(), 2);

  // Replace finds two references, so b gets a block of its own and gives up the old one. That
  // leaves a as the only owner, with its count back at 1.
  b.Replace(u"shared", u"own");  // copy on write
  EXPECT_NE(a.GetString(), b.GetString());
  EXPECT_EQ(Text(a), u"shared");
  EXPECT_EQ(Text(b), u"own");
  EXPECT_EQ(a.RefCount(), 1);

  // The block is unshared and already has room for 7 characters, so asking for 3 neither moves nor
  // shortens the text. Only the first letter changes, and ReleaseBuffer finds the old terminator
  // at 6.
  char16_t* buffer = a.GetBuffer(3);
  buffer[0] = u'S';
  a.ReleaseBuffer();
  EXPECT_EQ(Text(a), u"Shared");
  // Emptying gives the block back and returns to the nil block, hence capacity 0 and not 7.
  a.Empty();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(UtCStringExTest, BuffersGrowByTheLibrarysRule) {
  // Capacity of a new block is n OR 7; an unshared block that is too small grows to
  // max(needed, capacity < 257 ? 2 x capacity : capacity + 256).
  UtCStringEx s;
  // The nil block is replaced by a new one: 9 OR 7 is 15.
  s.GetBuffer(9);
  EXPECT_EQ(s.GetCapacity(), 15);
  // Twice 15 is 30, more than the 20 needed, and 30 OR 7 is 31.
  s.GetBuffer(20);
  EXPECT_EQ(s.GetCapacity(), 31);
  // Here the request wins over 2 x 31 = 62, and 100 OR 7 is 103.
  s.GetBuffer(100);
  EXPECT_EQ(s.GetCapacity(), 103);
  s.GetBuffer(300);
  EXPECT_EQ(s.GetCapacity(), 303);
  // 303 is past the doubling limit, so the block grows by 256 to 559, which the OR leaves as it
  // is.
  s.GetBuffer(400);
  EXPECT_EQ(s.GetCapacity(), 559);
  // 9 rounds up to 15 characters, and the terminator makes it 16 places of 2 bytes each, plus the
  // header.
  EXPECT_EQ(UtStringMgr::BlockBytes(9, 2), 16u * 2 + sizeof(UtStringData));

  // The length and the terminator at index 4 are set before the letters are written, so no
  // ReleaseBuffer is needed to read the text back.
  char16_t* buffer = s.GetBufferSetLength(4);
  buffer[0] = u'a';
  buffer[1] = u'b';
  buffer[2] = u'c';
  buffer[3] = u'd';
  EXPECT_EQ(Text(s), u"abcd");
  s.ReleaseBuffer(2);
  EXPECT_EQ(Text(s), u"ab");
}

TEST(UtCStringExTest, AssignsTextFromItsOwnBuffer) {
  UtCStringEx s = Make(u"0123456789");
  // Source and target overlap in one unshared block: three characters from offset 4 move to the
  // front.
  s.AssignText(s.GetString() + 4, 3);
  EXPECT_EQ(Text(s), u"456");
  UtCStringEx shared(s);
  // The block is shared this time, so the text is first copied to a new block and the offset
  // applied there. s must keep its own characters.
  shared.AssignText(shared.GetString() + 1, -1);
  EXPECT_EQ(Text(shared), u"56");
  EXPECT_EQ(Text(s), u"456");
}

TEST(UtCStringExTest, NarrowStringTakesTheAnsiCodePage) {
  UtCStringExNarrow s;
  s.SetString(u"caf\u00e9 \u20ac", -1);
  // Both non-ASCII characters become one byte each, 0xE9 and 0x80, as in Windows-1252.
  EXPECT_EQ(std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())), "caf\xE9 \x80");
  s.SetString(u"abc", 2);
  // Reads up to the terminator on purpose, which also checks that one was written behind the
  // second byte.
  EXPECT_EQ(std::string(s.GetString()), "ab");
}

TEST(UtCStringExTest, NegativeSizeIsReportedAndChangesNothing) {
  UtCStringEx s = Make(u"keep");
  const long asserts = UtilAssertCount();
  EXPECT_EQ(s.GetBuffer(-1), nullptr);
  EXPECT_EQ(UtilAssertCount(), asserts + 1);
  EXPECT_EQ(Text(s), u"keep");
}

TEST(UtSkipListTest, LevelsFollowTheExpectedSize) {
  const struct {
    std::size_t size;
    int levels;
  } cases[] = {{0, 5}, {31, 5}, {32, 5}, {33, 6}, {2048, 11}, {2049, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(UtSkipListLevelsFor(c.size), c.levels);
  }
}

TEST(UtSkipListTest, KeysStayOrderedAndInsertReplaces) {
  UtSkipList<int> list(2048);
  const std::vector<std::u16string> keys{u"COMMUNICATOR", u"ALWAYS", u"b", u"B", u"\u00e4", u"A"};
  for (std::size_t i = 0; i < keys.size(); ++i) list.Insert(keys[i], static_cast<int>(i));
  // i % 50 yields 50 different keys, each inserted four times, so the size may grow by 50 only.
  for (int i = 0; i < 200; ++i) list.Insert(u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i % 50)), i);
  EXPECT_EQ(list.Size(), keys.size() + 50);
  std::vector<std::u16string> sorted = list.Keys();
  // The order is by UTF-16 code unit and case matters: "B" and "b" are separate keys, with "B"
  // first.
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  list.Insert(u"ALWAYS", 99);
  ASSERT_NE(list.Find(u"ALWAYS"), nullptr);
  EXPECT_EQ(*list.Find(u"ALWAYS"), 99);
  // "k1" was inserted with 1, 51, 101 and 151; the last value stays.
  EXPECT_EQ(*list.Find(u"k1"), 151);
  EXPECT_EQ(list.Find(u"missing"), nullptr);
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Find(u"ALWAYS"), nullptr);
}

TEST(UtFormatTest, FormatsWideAndNarrowArguments) {
  // Each result is a string copied out of the lambda's local buffer. The last case has room for 6
  // units, so 5 characters and the terminator fit.
  const struct {
    std::u16string result;
    std::u16string expected;
  } cases[] = {
      {[] { char16_t b[64]; UtFormat(b, 64, u"[%-10.10s]", u"glob.construct"); return std::u16string(b); }(),
       u"[glob.const]"},
      {[] { char16_t b[64]; UtFormat(b, 64, u"%10d|", 1234); return std::u16string(b); }(), u"      1234|"},
      {[] { char16_t b[64]; UtFormat(b, 64, u"%hs/%S/%ls", "n", "N", u"w"); return std::u16string(b); }(), u"n/N/w"},
      {[] { char16_t b[64]; UtFormat(b, 64, u"%x %X %05u %c %%", 255, 255, 42u, u'\u00e9'); return std::u16string(b); }(),
       u"ff FF 00042 \u00e9 %"},
      {[] { char16_t b[64]; UtFormat(b, 64, u"%lld %zu %s", -5ll, std::size_t{7}, static_cast<const char16_t*>(nullptr)); return std::u16string(b); }(),
       u"-5 7 (null)"},
      {[] { char16_t b[6]; UtFormat(b, 6, u"%s", u"truncated"); return std::u16string(b); }(), u"trunc"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(UtSmartPtrTest, LastCopyDeletesTheObject) {
  struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
  };
  int alive = 0;
  {
    UtSmartPtr<Counted> a(new Counted(&alive));
    UtSmartPtr<Counted> b(a);
    UtSmartPtr<Counted> c;
    c = b;
    EXPECT_EQ(a.UseCount(), 3);
    // Dropping one of three references must not delete the object; b and c still hold it until the
    // block ends.
    a = UtSmartPtr<Counted>();
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(UtEventTest, WaitCodes) {
  // The process id keeps the event names of test runs going on at the same time apart.
  ce::SetNamedObjectNamespace("uttest-" + std::to_string(getpid()));
  {
    UtEvent event(u"Navigation");
    ASSERT_TRUE(event.IsValid());
    EXPECT_EQ(event.Wait(0), UtEvent::kTimeout);
    EXPECT_TRUE(event.Set());
    // A negative time waits without limit, so this returns only because Set came before it.
    EXPECT_EQ(event.Wait(-1), UtEvent::kSignalled);
    EXPECT_TRUE(event.Reset());
    EXPECT_EQ(event.Wait(10), UtEvent::kTimeout);
    const long checks = UtilCheckCount();
    UtEvent unnamed(nullptr);
    EXPECT_FALSE(unnamed.IsValid());
    EXPECT_EQ(unnamed.Wait(0), UtEvent::kFailure);
    // Only the constructor reports the null name; the Wait on the invalid event fails without a
    // second report.
    EXPECT_EQ(UtilCheckCount(), checks + 1);
  }
  // Runs after the inner block, when both events have been destroyed.
  ce::RemoveNamedObjects();
}

}  // namespace
