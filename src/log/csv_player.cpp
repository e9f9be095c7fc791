/*
 * Plays back a CSV log file through Qt. Open hands the path to file_, and then a platform::Timer
 * plays a number of rows per tick, at the interval and row count PaceOf gives for the speed. Each
 * row is split by PlayLine, its fields are decoded as UTF-8 or GB18030 as the file reports and are
 * parsed leniently, and the result is emitted as rowPlayed. play_line_count_ holds the number of
 * the row last played; JumpToRow and StepRow depend on it.
 */
#include "log/csv_player.h"

#include <QDir>
#include <QStringDecoder>

#include "format/lenient_number.h"
#include "format/outcome_text.h"
#include "log/play_line.h"
#include "platform/file_reason.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::csvlog {
namespace {

QString Shown(const std::filesystem::path& file) {
  return QDir::toNativeSeparators(QString::fromStdU16String(file.u16string()));
}

QString FromGb18030(const std::string& bytes) {
#ifdef _WIN32
  // Qt on Windows is built without ICU and has no GB18030 decoder; Windows has its own. Where
  // the system lacks GB18030 (Wine), its GBK subset (936) still reads every common character.
  const UINT code_page = IsValidCodePage(54936) ? 54936 : 936;
  const int size = static_cast<int>(bytes.size());
  // The first call only measures the QString's size; the second fills it.
  QString text(MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0),
               Qt::Uninitialized);
  MultiByteToWideChar(code_page, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                      static_cast<int>(text.size()));
  return text;
#else
  // Stateless, so the one shared decoder carries no partial bytes from one row into the next.
  static QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes));
#endif
}

}  // namespace

CsvPlayer::CsvPlayer(std::function<void(const QString&)> post, QObject* parent)
    : QObject(parent), post_(std::move(post)) {
  connect(&Timer5, &platform::Timer::tick, this, &CsvPlayer::Timer5_Tick);
}

bool CsvPlayer::Open(const std::filesystem::path& file) {
  // A file that cannot be opened leaves a playback in progress as it was.
  std::string reason;
  if (!file_.Open(file, &reason)) {
    post_(
        QString::fromStdString(format::FailedLine("打开AHRS数据日志文件", Shown(file).toStdString(),
                                                  platform::FileReasonText(reason).toStdString())));
    return false;
  }
  post_(QStringLiteral("打开AHRS数据日志文件: ") + Shown(file) + QStringLiteral(" 成功！"));
  // A play_field_max of 0 marks a file that is not an AHRS log; Stop closes the file just opened
  // and reports runningChanged(false).
  if (file_.play_field_max() == 0) {
    post_(QStringLiteral("这不是一个有效的AHRS数据日志文件！ "));
    Stop();
    return false;
  }
  play_line_count_ = 0;
  paused_ = false;
  // The pace is set before the timer starts, so the first tick already uses the current speed.
  ApplyPace();
  Timer5.SetEnabled(true);
  emit runningChanged(true);
  return true;
}

void CsvPlayer::Stop() {
  const bool was_playing = file_.is_open();
  Timer5.SetEnabled(false);
  file_.Close();
  paused_ = false;
  if (was_playing) emit runningChanged(false);
}

void CsvPlayer::ApplyPace() {
  Timer5.SetInterval(PaceOf(speed_).interval_ms);
}

void CsvPlayer::Timer5_Tick() {
  const int rows = PaceOf(speed_).rows_per_tick;
  // Enabled() is checked on every pass because PlayNextRow stops the timer at the end of the file:
  // with 5 rows per tick and 2 rows left, the third pass reports the end and the loop stops.
  for (int i = 0; i < rows && Timer5.Enabled(); ++i)
    PlayNextRow();
}

QString CsvPlayer::Text(const std::string& bytes) const {
  if (file_.encoding() == TextEncoding::kUtf8) return QString::fromUtf8(bytes);
  return FromGb18030(bytes);
}

void CsvPlayer::PlayNextRow() {
  // The count goes up before the read, so the end-of-file row carries a number one past the last
  // data row.
  ++play_line_count_;
  std::string line;
  if (!file_.ReadRow(&line)) {
    PlayedRow end;
    end.number = play_line_count_;
    end.at_end = true;
    emit rowPlayed(end);
    post_(QStringLiteral("装载AHRS数据 ") + QStringLiteral(" 完成！"));
    Stop();
    return;
  }
  const LineKind kind = KindOfFieldMax(file_.play_field_max());
  const PlayRow fields = PlayLine(kind, line);
  PlayedRow row;
  row.number = play_line_count_;
  // Sensor rows have no attitude columns, attitude rows have no sensor columns, and combined rows
  // have both.
  row.has_attitude = kind != LineKind::kSensor;
  row.has_sensors = kind != LineKind::kAttitude;
  for (std::size_t i = 0; row.has_attitude && i < fields.attitude.size(); ++i) {
    row.attitude_texts[i] = Text(fields.attitude[i]);
    // Values are parsed from the raw bytes; data rows are ASCII, so they need no decoding.
    row.attitude_values[i] = format::ParseLeadingNumber(fields.attitude[i]);
  }
  for (std::size_t i = 0; row.has_sensors && i < fields.sensors.size(); ++i) {
    row.sensor_texts[i] = Text(fields.sensors[i]);
    row.sensor_values[i] = format::ParseLeadingNumber(fields.sensors[i]);
  }
  row.time = Text(fields.time);
  emit rowPlayed(row);
}

void CsvPlayer::Pause(bool paused) {
  if (!file_.is_open()) return;
  paused_ = paused;
  Timer5.SetEnabled(!paused);
}

void CsvPlayer::SetSpeed(double speed) {
  // Rejects zero, negative speeds and NaN.
  if (!(speed > 0)) return;
  speed_ = speed;
  ApplyPace();
}

void CsvPlayer::JumpToRow(std::int64_t row) {
  if (!file_.is_open() || !file_.SeekRow(row)) return;
  // One less, because PlayNextRow counts up first: a jump to row 40 ends with the count at 40.
  play_line_count_ = static_cast<std::int32_t>(row - 1);
  PlayNextRow();
}

void CsvPlayer::StepRow(int rows) {
  if (!file_.is_open() || !paused_) return;
  if (rows > 0) {
    PlayNextRow();
  } else if (play_line_count_ > 1) {
    JumpToRow(play_line_count_ - 1);
  }
}

PlaybackState CsvPlayer::State() const {
  PlaybackState s;
  s.active = active();
  s.file = QString::fromStdU16String(file_.path().u16string());
  s.position = play_line_count_;
  s.reach = file_.rows_indexed();
  // While indexing is still running, the text reads like "第 120 行 / 共 5000+（正在建立索引） 行".
  const QString total = file_.index_done()
                            ? QString::number(s.reach)
                            : QString::number(s.reach) + QStringLiteral("+（正在建立索引）");
  s.where = QStringLiteral("第 %1 行 / 共 %2 行").arg(s.position).arg(total);
  s.paused = paused_;
  s.speed = speed_;
  return s;
}

}  // namespace tarvel::csvlog
