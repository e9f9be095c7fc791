/*
 * Turns the station's arguments into a port, a capture file to replay and the connect, help and
 * version flags, and later applies them to the running station. ParseCommandLine walks the
 * arguments once and stops at the first problem, returning the options gathered so far with an
 * error message. An option of the form "--name=value" is split in two. A port may also come from
 * the next argument. ApplyCommandLine does nothing until OSC emits startedUp, then sets the port,
 * opens the replay and connects, in that order.
 */
#include "app/command_line.h"

#include "main/osc.h"
#include "platform/serial_port.h"
#include "station/station.h"

namespace tarvel::app {
namespace {

#ifdef _WIN32
const QString kPortChoices = QStringLiteral("1 到 16 的编号、COM1 到 COM256、设备路径或 SIM");
#else
const QString kPortChoices = QStringLiteral("1 到 16 的编号、设备路径或 SIM");
#endif

// "--name=value" split at the first '='; no '=' leaves the value unset.
struct Split {
  QString name;
  std::optional<QString> value;
};

// The options QGuiApplication and QApplication take out of the arguments they are given, with
// one dash or two.
bool IsQtOption(const QString& name) {
  static const QStringList kNames = {"platform",      "platformpluginpath",
                                     "platformtheme", "plugin",
                                     "qmljsdebugger", "qwindowgeometry",
                                     "qwindowicon",   "qwindowtitle",
                                     "reverse",       "session",
                                     "display",       "geometry",
                                     "style",         "stylesheet",
                                     "widgetcount",   "nograb",
                                     "dograb",        "sync"};
  // Keeps the part before '=' and cuts "--" down to one dash: "--style=fusion" becomes "--style",
  // then "-style", and "style" is looked up.
  QString bare = name.section(QLatin1Char('='), 0, 0);
  if (bare.startsWith(QLatin1String("--"))) bare.remove(0, 1);
  return bare.startsWith(QLatin1Char('-')) && kNames.contains(bare.mid(1));
}

// A capture file named on the command line: "FILE.tcap", never an option.
bool IsCaptureName(const QString& argument) {
  // The size check rejects a bare ".tcap". The suffix test ignores case, so "RUN.TCAP" also
  // counts.
  return !argument.startsWith(QLatin1Char('-')) &&
         argument.endsWith(QLatin1String(".tcap"), Qt::CaseInsensitive) && argument.size() > 5;
}

Split SplitOption(const QString& argument) {
  const qsizetype eq = argument.indexOf(QLatin1Char('='));
  // Only "--" arguments are split. "-h=1" stays whole, matches no name and is reported as unknown.
  // "--port=" gives an empty value, which fails below as a missing port.
  if (!argument.startsWith(QLatin1String("--")) || eq < 0) return {argument, std::nullopt};
  return {argument.left(eq), argument.mid(eq + 1)};
}

}  // namespace

CommandLineParse ParseCommandLine(const QStringList& arguments) {
  CommandLineParse r;
  // Records the message and returns a copy of r, so each caller ends the parse at its first error.
  auto fail = [&r](const QString& why) {
    r.error = why;
    return r;
  };
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const auto [name, value] = SplitOption(arguments[i]);
    if (name == QLatin1String("--port")) {
      if (r.options.port) return fail(QStringLiteral("--port 只能指定一次"));
      QString text;
      if (value) {
        text = *value;
      } else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) {
        text = arguments[++i];  // a port never starts with '-': that is the next option
      }
      // Reached by "--port=", by "--port" as the last argument, or by "--port" followed by another
      // option.
      if (text.trimmed().isEmpty())
        return fail(QStringLiteral("--port 缺少端口 (") + kPortChoices + ')');
      r.options.port = serial::PortName::FromText(text.toStdString());
      if (!r.options.port) {
        return fail(QStringLiteral("--port 的值不是可用的端口: ") + text +
                    QStringLiteral(" (应为 ") + kPortChoices + ')');
      }
      continue;
    }
    // Checked after --port, so a capture name given as the port's value is taken as the port. A
    // second capture name is an extra argument.
    if (IsCaptureName(arguments[i])) {
      if (!r.options.replay.isEmpty()) return fail(QStringLiteral("多余的参数: ") + arguments[i]);
      r.options.replay = arguments[i];
      continue;
    }
    bool* flag = nullptr;
    if (name == QLatin1String("--connect")) flag = &r.options.connect;
    if (name == QLatin1String("-h") || name == QLatin1String("--help")) flag = &r.options.help;
    if (name == QLatin1String("-v") || name == QLatin1String("--version")) {
      flag = &r.options.version;
    }
    // qt_option records whether the rejected argument is one of Qt's own options, with its '='
    // value or without it.
    if (flag == nullptr) {
      r.qt_option = IsQtOption(arguments[i]);
      return fail((name.startsWith(QLatin1Char('-')) ? QStringLiteral("未知选项: ")
                                                     : QStringLiteral("多余的参数: ")) +
                  arguments[i]);
    }
    // A flag takes no value: "--connect=1" fails.
    if (value) return fail(name + QStringLiteral(" 不带值"));
    *flag = true;
  }
  return r;
}

QString HelpText() {
  return QStringLiteral(
      "用法: tarvel-station [选项] [原始数据文件.tcap]\n"
      "\n"
      "Tarvel AHRS 姿态板和 Voranta 飞控的地面站。\n"
      "\n"
      "选项:\n"
      "  --port <端口>     本次运行使用的串口: 1 到 16 的编号 (Windows 上为 COM1 到 COM16,\n"
      "                    其他系统为 /dev/ttyS0 到 /dev/ttyS15)、设备路径 (如 /dev/ttyUSB0)\n"
      "                    或 SIM (内置的模拟板); Windows 上也可写 COM1 到 COM256 (如 COM12)。\n"
      "                    只用于本次运行, 不写入 OSC.ini\n"
      "  --connect         启动完成后打开端口, 如同点击“连接 AHRS”开关\n"
      "  <文件>.tcap      启动完成后回放这个原始数据记录, 如同“文件操作”→“回放原始数据”\n"
      "  -h, --help        显示本帮助并退出\n"
      "  -v, --version     显示版本并退出\n");
}

QString VersionText() {
  return QStringLiteral("tarvel-station " TARVEL_VERSION "\n");
}

void ApplyCommandLine(main_window::OSC& osc, station::Station& station,
                      const CommandLine& options) {
  // Help and version are never applied here; without a port, a replay or connect, no handler is
  // connected.
  if (!options.port && !options.connect && options.replay.isEmpty()) return;
  // Once startup_init has put the stored port in force; single-shot, so a second start-up
  // could never turn the port off again.
  QObject::connect(
      &osc, &main_window::OSC::startedUp, &osc,
      [&station, options] {
        // The port is set before the replay opens and before connecting, so --connect opens the
        // port given here. station is captured by reference and must still exist when startedUp
        // fires.
        if (options.port) {
          station.port.SetPort(*options.port);
          station.log.Post(QStringLiteral("本次运行使用命令行指定的端口: ") +
                           QString::fromStdString(options.port->DisplayName()));
        }
        if (!options.replay.isEmpty()) station.replay.Open(options.replay);
        // The IsOpen check leaves an already open port as it is instead of calling Switch on it.
        if (options.connect && !station.port.IsOpen()) station.port_control.Switch();
      },
      Qt::SingleShotConnection);
}

}  // namespace tarvel::app
