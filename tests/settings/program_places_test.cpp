// Where OSC.ini lives and where the file dialogs start, for every kind of installation.

#include "settings/program_places.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "support/scratch_dir.h"

namespace tarvel::settings {
namespace {

TEST(ProgramPlacesTest, AnInstalledOrReadOnlyProgramKeepsItsFilesWithTheUser) {
  struct Case {
    const char* name;
    QString program;
    const char* writable;  // what the program may write, separated by blanks
    bool installed;
    QString ini;
    QString dialogs;
  };
  const QString config = "/home/ann/.config/tarvel/tarvel-station";
  const QString documents = "/home/ann/Documents";
  const Case cases[] = {
      {"a build", "/home/ann/build", "/home/ann/build /home/ann/build/OSC.ini", false,
       "/home/ann/build/OSC.ini", "/home/ann/build"},
      {"a read-only folder", "/opt/tarvel", "", false, config + "/OSC.ini", documents},
      {"a read-only OSC.ini in a writable folder", "/opt/tarvel", "/opt/tarvel", false,
       config + "/OSC.ini", "/opt/tarvel"},
      {"a writable OSC.ini in a read-only folder", "/opt/tarvel", "/opt/tarvel/OSC.ini", false,
       "/opt/tarvel/OSC.ini", documents},
      // Run as root the package's folder is writable; the program still keeps out of it.
      {"the package's folder", "/usr/bin", "/usr/bin /usr/bin/OSC.ini", true, config + "/OSC.ini",
       documents},
      {"the package's folder with a slash", "/usr/bin/", "/usr/bin/ /usr/bin/OSC.ini", true,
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
  for (const Case& c : {Case{"C:/Program Files/tarvel-station", true},
                        Case{"c:\\PROGRAM FILES (X86)\\Tarvel\\bin", true},
                        Case{"C:/Program Files Extra/tarvel", false}, Case{"D:/工具/tarvel", false}}) {
    SCOPED_TRACE(c.program.toStdString());
    ProgramPlaces places;
    places.program = c.program;
    places.program_files = {"C:\\Program Files", "C:\\Program Files (x86)"};
    places.config = "C:/Users/ann/AppData/Local/tarvel/tarvel-station";
    places.may_write = [](const QString&) { return true; };
    EXPECT_EQ(RunsInstalled(places), c.installed);
    EXPECT_EQ(OscIniFile(places), (c.installed ? places.config : c.program) + "/OSC.ini");
  }

  int argc = 1;
  char name[] = "settings_tests";
  char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  const ProgramPlaces system = SystemPlaces();
  EXPECT_FALSE(system.program_files.isEmpty());
  EXPECT_FALSE(RunsInstalled(system));  // the build folder

  // The probe on a real folder: it may be written, a file in a missing folder may not, and
  // nothing is left behind.
  test_support::ScratchDir scratch("tarvel_may_write_");
  const QString folder = QString::fromStdWString((scratch.path() / u8"测试数据").wstring());
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(MayWrite(folder));
  EXPECT_TRUE(MayWrite(folder + "/OSC.ini"));
  EXPECT_FALSE(MayWrite(folder + "/missing/OSC.ini"));
  EXPECT_TRUE(QDir(folder).isEmpty());
}
#endif

}  // namespace
}  // namespace tarvel::settings
