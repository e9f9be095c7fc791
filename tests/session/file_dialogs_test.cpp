// Where the station's file dialogs start and what name a save proposes.

#include "session/file_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <filesystem>

#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"

namespace tarvel::session {
namespace {

// A folder as Qt writes it (forward slashes on every system).
QString Path(const std::filesystem::path& p) {
  return QDir::fromNativeSeparators(QString::fromStdU16String(p.u16string()));
}

// Each kind starts where a file of that kind was last chosen, also in the next run (the user's
// settings), and where the program keeps its files while it has none or that folder is gone.
TEST(FileDialogsTest, EachKindStartsInItsLastFolderRememberedBetweenRuns) {
  test_support::ScratchDir scratch("tarvel_file_dialogs_");
  const std::filesystem::path logs = scratch.path() / "logs", captures = scratch.path() / "caps";
  std::filesystem::create_directories(logs);
  std::filesystem::create_directories(captures);
  const QString fallback = Path(scratch.path());
  QSettings memory(Path(scratch.path() / "user.ini"), QSettings::IniFormat);
  test_support::ScriptedFileChooser chooser;
  {
    FileDialogs dialogs(&chooser, &memory, [&] { return fallback; });
    chooser.answers << Path(logs / "a.csv") << Path(captures / "b.tcap") << "";
    dialogs.Save(FileKind::kCsvLog, {"记录", {}, "csv", {}, {}});
    dialogs.Open(FileKind::kCapture, {"回放", {}, {}, {}, {}});
    dialogs.Save(FileKind::kCsvLog, {"记录", {}, "csv", {}, {}});  // cancelled: remembers nothing
  }
  FileDialogs next_run(&chooser, &memory, [&] { return fallback; });
  EXPECT_EQ(next_run.Folder(FileKind::kCsvLog), Path(logs));
  EXPECT_EQ(next_run.Folder(FileKind::kCapture), Path(captures));
  EXPECT_EQ(next_run.Folder(FileKind::kPicture), fallback);
  std::filesystem::remove_all(captures);
  EXPECT_EQ(next_run.Folder(FileKind::kCapture), fallback);
  ASSERT_EQ(chooser.asked.size(), 3u);
  EXPECT_EQ(chooser.asked[0].directory, fallback);
  EXPECT_EQ(chooser.asked[2].directory, Path(logs));

  // Without settings the folders are kept for the run.
  FileDialogs forgetful(&chooser, nullptr, [&] { return fallback; });
  chooser.answers << Path(logs / "c.png");
  forgetful.Save(FileKind::kPicture, {"图片", {}, "png", {}, {}});
  EXPECT_EQ(forgetful.Folder(FileKind::kPicture), Path(logs));
}

TEST(FileDialogsTest, ASaveOfSomethingNewProposesADatedName) {
  test_support::ScriptedFileChooser chooser;
  FileDialogs dialogs(&chooser, nullptr, [] { return QDir::tempPath(); });
  dialogs.clock = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); };
  dialogs.Save(FileKind::kCapture, {"保存", {}, "tcap", {}, {}}, "last10min");
  dialogs.Save(FileKind::kGainSet, {"保存参数", {}, {}, {}, {}}, "gains");
  dialogs.Open(FileKind::kGainSet, {"载入参数", {}, {}, {}, {}});
  ASSERT_EQ(chooser.asked.size(), 3u);
  EXPECT_EQ(chooser.asked[0].name, "last10min_20261214_090507.tcap");
  EXPECT_EQ(chooser.asked[1].name, "gains_20261214_090507");
  EXPECT_TRUE(chooser.asked[2].name.isEmpty());  // opening proposes nothing
}

}  // namespace
}  // namespace tarvel::session
