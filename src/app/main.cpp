// tarvel-station: the ground station program.

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/forms.h"
#include "app/parent_console.h"
#include "main/osc.h"
#include "platform/qt_serial_port.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "platform/sim_serial_port.h"
#include "platform/stop_signals.h"
#include "settings/osc_ini_path.h"
#include "windows/start.h"

namespace {

QStringList RawArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void Print(std::FILE* stream, const QString& text) {
  tarvel::app::UseParentConsole();
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

// Answers --help and --version; nullopt when the program should go on.
std::optional<int> Answer(const tarvel::app::CommandLineParse& parsed) {
  using namespace tarvel::app;
  if (!parsed.ok()) {
    Print(stderr, QStringLiteral("tarvel-station: ") + parsed.error +
                      QStringLiteral("\n用 tarvel-station --help 查看可用的选项。\n"));
    return 2;
  }
  if (parsed.options.help) Print(stdout, HelpText());
  if (!parsed.options.help && parsed.options.version) Print(stdout, VersionText());
  if (parsed.options.help || parsed.options.version) return 0;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt looks for a display, so --help, --version and mistakes are reported in
  // any terminal; with Qt's own options (-platform, -style, ...) among the arguments they are
  // parsed again once QApplication has taken those out.
  const tarvel::app::CommandLineParse early =
      tarvel::app::ParseCommandLine(RawArguments(argc, argv));
  if (!early.qt_option) {
    if (const auto status = Answer(early)) return *status;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tarvel-station"));
  QApplication::setOrganizationName(QStringLiteral("tarvel"));
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/tarvel-station-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  {
    // The windows' texts are Chinese, Latin and digits, none of which needs OpenType shaping to
    // be drawn right; without it a changed read-out is laid out for a fraction of the cost (the
    // read-outs change up to 25 times a second). Scripts that need shaping still get it.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
  }
  // Qt's own texts (the file dialogs' buttons and columns) in Simplified Chinese like ours.
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);
  const tarvel::app::CommandLineParse parsed =
      tarvel::app::ParseCommandLine(QApplication::arguments().mid(1));
  if (const auto status = Answer(parsed)) return *status;  // before any window exists
  tarvel::platform::QuitOnStopSignals();

  tarvel::platform::QtSerialPort real_port;
  tarvel::platform::SimSerialPort simulated_board;
  tarvel::platform::SelectingSerialPort port(real_port, simulated_board);
  tarvel::platform::ReplaySerialPort replay;

  // Window places and view choices between runs: the system's place for a user's program
  // settings (the registry on Windows, ~/.config/tarvel/tarvel-station.conf elsewhere).
  QSettings user_settings;
  tarvel::app::Forms::Services services;
  services.user_settings = &user_settings;
  services.replay = &replay;
  services.use_replay = [&port, &replay](bool on) { port.UseReplay(on ? &replay : nullptr); };
  tarvel::app::Forms forms(port, tarvel::settings::OscIniPath(), {}, services);
  // The splash comes first and hands over to the main window, which it creates.
  auto* splash = new tarvel::windows::Start([&forms, &parsed] {
    tarvel::app::ApplyCommandLine(forms.osc(), forms.station(), parsed.options);
    forms.osc().show();
  });
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  return QApplication::exec();
}
