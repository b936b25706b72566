// The listing of recorded tracks for the open-file screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/TrackFileList.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"

namespace {

void Touch(const char16_t* path) { std::ofstream(ce::MapDevicePath(path)) << "x"; }

TEST(TrackFileListTest, ListsMatchingFilesAndFoldersNamedLikeATrackDepthFirst) {
  ce::TestDeviceRoot root;
  ce::CreateDirectory(u"\\Nav", nullptr);
  ce::CreateDirectory(u"\\Nav\\Tracks", nullptr);
  ce::CreateDirectory(u"\\Nav\\Tracks\\old.trk", nullptr);  // a folder named like a track
  ce::CreateDirectory(u"\\Nav\\Tracks\\other", nullptr);    // not searched
  Touch(u"\\Nav\\Tracks\\a.trk");
  Touch(u"\\Nav\\Tracks\\notes.txt");
  Touch(u"\\Nav\\Tracks\\old.trk\\a.trk");
  Touch(u"\\Nav\\Tracks\\old.trk\\b.trk");
  Touch(u"\\Nav\\Tracks\\other\\c.trk");

  TrackFileList list;
  list.FillFromFolder("\\Nav\\Tracks", "*.trk");
  std::vector<std::string> pairs;
  for (int i = 0; i < list.GetCount(); ++i) pairs.push_back(list.GetNames()[i] + " " + list.GetPaths()[i]);
  std::sort(pairs.begin(), pairs.end());
  // The same name twice, each with its own path; the subfolder's files come with it.
  EXPECT_EQ(pairs, (std::vector<std::string>{"a.trk \\Nav\\Tracks\\a.trk", "a.trk \\Nav\\Tracks\\old.trk\\a.trk",
                                             "b.trk \\Nav\\Tracks\\old.trk\\b.trk"}));
  EXPECT_EQ(list.GetPath(3), "");
  EXPECT_EQ(list.GetPath(-1), "");

  list.Clear();
  list.FillFromFolder("\\Nav\\NoTracks", "*.trk");
  EXPECT_EQ(list.GetCount(), 0) << "no folder: an empty list";
}

}  // namespace
