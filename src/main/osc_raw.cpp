// OSC: saving what crossed the serial line (the last ten minutes, or a recording).

#include <QAction>
#include <QDir>

#include "main/osc.h"
#include "platform/file_chooser.h"
#include "settings/program_places.h"

namespace tarvel::main_window {
namespace {

// Shared by both dialogs below, so a saved history and a recording are offered the same .tcap type
// first.
const QString kCaptureFilter = QStringLiteral("原始数据 (*.tcap);;所有文件 (*)");

}  // namespace

void OSC::raw_save_Click() {
  const QString file =
      files_.SaveFileName({QStringLiteral("保存最近10分钟数据"), settings::FileDialogFolder(),
                           QStringLiteral("tcap"), kCaptureFilter});
  // An empty name means the dialog was cancelled: nothing is saved and nothing is posted.
  if (file.isEmpty()) return;
  std::string reason;
  // Success or failure is posted with the native path; on failure the station's reason text is
  // appended.
  if (station.raw.SaveHistory(PathOf(file), &reason)) {
    Post(QStringLiteral("最近10分钟的原始数据已保存到: ") + QDir::toNativeSeparators(file));
  } else {
    Post(QStringLiteral("原始数据保存失败: ") + QDir::toNativeSeparators(file) +
             QStringLiteral(" 原因: ") + QString::fromStdString(reason));
  }
}

void OSC::raw_record_Click() {
  std::string reason;
  // The button toggles: while a recording runs it stops it, and the caption returns to start even
  // when the final write failed.
  if (station.raw.recording()) {
    const bool ok = station.raw.StopRecording(&reason);
    raw_record->setText(QStringLiteral("开始记录原始数据"));
    Post(ok ? QStringLiteral("原始数据记录已停止")
                : QStringLiteral("原始数据记录已停止，但写入失败: ") + QString::fromStdString(reason));
    return;
  }
  const QString file =
      files_.SaveFileName({QStringLiteral("开始记录原始数据"), settings::FileDialogFolder(),
                           QStringLiteral("tcap"), kCaptureFilter});
  if (file.isEmpty()) return;
  // The caption only changes to stop once the file was created, so after a failure the button
  // still offers to start.
  if (!station.raw.StartRecording(PathOf(file), &reason)) {
    Post(QStringLiteral("原始数据文件: ") + QDir::toNativeSeparators(file) +
             QStringLiteral(" 创建失败！原因: ") + QString::fromStdString(reason));
    return;
  }
  raw_record->setText(QStringLiteral("停止记录原始数据"));
  Post(QStringLiteral("开始记录原始数据: ") + QDir::toNativeSeparators(file));
}

}  // namespace tarvel::main_window
