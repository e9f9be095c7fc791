/*
 * Fixes the location of OSC.ini once per run, from SystemPlaces, and creates its folder.
 */
#include "settings/osc_ini_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/program_places.h"

namespace tarvel::settings {
namespace {

std::filesystem::path ToPath(const QString& p) {
#ifdef _WIN32
  return p.toStdWString();
#else
  // On other systems the name is converted to the local 8-bit file-name encoding.
  return QFile::encodeName(p).toStdString();
#endif
}

std::filesystem::path ChoosePath() {
  const QString file = OscIniFile(SystemPlaces());
  // Creates the configuration folder ahead of time, because a later save needs it to exist.
  QDir().mkpath(QFileInfo(file).absolutePath());
  return ToPath(file);
}

}  // namespace

bool RunsInstalled() {
  return RunsInstalled(SystemPlaces());
}

std::filesystem::path OscIniPath() {
  // A function-local static, so the choice is made on the first call only.
  static const std::filesystem::path path = ChoosePath();
  return path;
}

}  // namespace tarvel::settings
