// Where OSC.ini lives and where the file dialogs start, for every kind of installation.

#include "settings/program_places.h"

#include <gtest/gtest.h>

#include <QStringList>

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

}  // namespace
}  // namespace tarvel::settings
