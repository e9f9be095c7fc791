// Where OSC.ini lives and where the file dialogs start, for every kind of installation.

#include "settings/program_places.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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

// The running program tries the disk rather than trusting permission bits (on Windows they say
// nothing of C:\Program Files), and the try leaves no trace.
TEST(ProgramPlacesTest, TheRunningProgramTriesWhetherItMayWrite) {
  int argc = 1;
  char name[] = "settings_tests";
  char* argv[] = {name, nullptr};
  const QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString ini = dir.filePath("OSC.ini");
  const ProgramPlaces places = SystemPlaces();

  EXPECT_TRUE(places.may_write(dir.path()));
  EXPECT_TRUE(places.may_write(ini));
  EXPECT_FALSE(places.may_write(dir.filePath("missing/OSC.ini")));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[COM]\nPort=SIM\n");
  file.close();
  EXPECT_TRUE(places.may_write(ini));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"OSC.ini"});
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "[COM]\nPort=SIM\n");
  file.close();

  // A folder only its owner may read: refused, unless the system lets this user write anyway
  // (root).
  const QString locked = dir.filePath("locked");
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
