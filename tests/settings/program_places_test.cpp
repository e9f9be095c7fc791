// Where OSC.ini lives and where the file dialogs start, for every kind of installation.

#include "settings/program_places.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "support/scratch_dir.h"

namespace tarvel::settings {
namespace {

TEST(ProgramPlacesTest, AnInstalledOrReadOnlyProgramKeepsItsFilesWithTheUser) {
  struct Case {
    const char* name;
    QString program;
    const char* writable;  // what the program may write, separated by blanks
    bool ini_there;        // whether OSC.ini is beside the program
    bool installed;
    QString ini;
    QString dialogs;
  };
  const QString config = "/home/ann/.config/tarvel/tarvel-station";
  const QString documents = "/home/ann/Documents";
  const Case cases[] = {
      {"a build", "/home/ann/build", "/home/ann/build /home/ann/build/OSC.ini", false, false,
       "/home/ann/build/OSC.ini", "/home/ann/build"},
      {"a read-only folder", "/opt/tarvel", "", false, false, config + "/OSC.ini", documents},
      // Settings beside the program are read even where they cannot be changed.
      {"a read-only OSC.ini in a writable folder", "/opt/tarvel", "/opt/tarvel", true, false,
       "/opt/tarvel/OSC.ini", "/opt/tarvel"},
      {"a read-only OSC.ini in a read-only folder", "/opt/tarvel", "", true, false,
       "/opt/tarvel/OSC.ini", documents},
      {"a writable OSC.ini in a read-only folder", "/opt/tarvel", "/opt/tarvel/OSC.ini", true,
       false, "/opt/tarvel/OSC.ini", documents},
      // Run as root the package's folder is writable; the program still keeps out of it.
      {"the package's folder", "/usr/bin", "/usr/bin /usr/bin/OSC.ini", true, true,
       config + "/OSC.ini", documents},
      {"the package's folder with a slash", "/usr/bin/", "/usr/bin/ /usr/bin/OSC.ini", true, true,
       config + "/OSC.ini", documents},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList writable = QString(c.writable).split(' ', Qt::SkipEmptyParts);
    ProgramPlaces places;
    places.program = c.program;
    places.installed_bindir = "/usr/bin";
    places.config = config;
    places.documents = documents;
    places.may_write = [&](const QString& path) { return writable.contains(path); };
    places.exists = [&](const QString& path) {
      return c.ini_there && path == QDir(c.program).filePath("OSC.ini");
    };
    EXPECT_EQ(RunsInstalled(places), c.installed);
    EXPECT_EQ(OscIniFile(places), c.ini);
    EXPECT_EQ(FileDialogFolder(places), c.dialogs);
  }
}

#ifdef _WIN32
// On Windows a program under Program Files is installed even where it may write (as an
// administrator, or under Wine), and may-write is found out by trying.
TEST(ProgramPlacesTest, UnderProgramFilesOnWindowsTheProgramIsInstalled) {
  struct Case {
    QString program;
    bool installed;
  };
  for (const Case& c :
       {Case{"C:/Program Files/tarvel-station", true},
        Case{"c:\\PROGRAM FILES (X86)\\Tarvel\\bin", true},
        Case{"C:/Program Files Extra/tarvel", false}, Case{"D:/工具/tarvel", false}}) {
    SCOPED_TRACE(c.program.toStdString());
    ProgramPlaces places;
    places.program = c.program;
    places.program_files = {"C:\\Program Files", "C:\\Program Files (x86)"};
    places.config = "C:/Users/ann/AppData/Local/tarvel/tarvel-station";
    places.may_write = [](const QString&) { return true; };
    places.exists = [](const QString&) { return false; };
    EXPECT_EQ(RunsInstalled(places), c.installed);
    EXPECT_EQ(OscIniFile(places), (c.installed ? places.config : c.program) + "/OSC.ini");
  }
}
#endif

// The running program tries the disk rather than trusting permission bits (on Windows they say
// nothing of C:\Program Files), and the try leaves no trace.
TEST(ProgramPlacesTest, TheRunningProgramTriesWhetherItMayWrite) {
  int argc = 1;
  char name[] = "settings_tests";
  char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  const ProgramPlaces places = SystemPlaces();
#ifdef _WIN32
  EXPECT_FALSE(places.program_files.isEmpty());
#endif
  EXPECT_FALSE(RunsInstalled(places));  // the build folder

  // In a folder with a Chinese name, which on Windows takes wide file names all the way.
  test_support::ScratchDir scratch("tarvel_may_write_");
  const QString folder = QDir(QString::fromStdU16String(scratch.path().u16string()))
                             .filePath(QStringLiteral("测试数据"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString ini = QDir(folder).filePath("OSC.ini");
  EXPECT_TRUE(places.may_write(folder));
  EXPECT_TRUE(places.may_write(ini));
  EXPECT_FALSE(places.may_write(QDir(folder).filePath("missing/OSC.ini")));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[COM]\nPort=SIM\n");
  file.close();
  EXPECT_TRUE(places.may_write(ini));
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"OSC.ini"});
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "[COM]\nPort=SIM\n");
  file.close();

  // A folder only its owner may read: refused, unless the system lets this user write anyway
  // (root).
  const QString locked = QDir(folder).filePath("locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  QFile attempt(QDir(locked).filePath("attempt"));
  const bool enforced = !attempt.open(QIODevice::WriteOnly);
  attempt.remove();
  if (enforced) {
    EXPECT_FALSE(places.may_write(locked));
    EXPECT_FALSE(places.may_write(QDir(locked).filePath("OSC.ini")));
  }
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace tarvel::settings
