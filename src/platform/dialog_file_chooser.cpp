#include "platform/dialog_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace tarvel::platform {
namespace {

QString Ask(QWidget* parent, const FileRequest& request, QFileDialog::AcceptMode mode) {
  // A proposed name is preselected in the folder the dialog starts in.
  const QString start =
      request.name.isEmpty() ? request.directory : QDir(request.directory).filePath(request.name);
  QFileDialog dialog(parent, request.title, start, request.filter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.default_suffix.isEmpty()) {
    // A name typed without a suffix gets the one of the kind chosen in the filter list
    // ("SVG 图片 (*.svg)"); a filter without one ("所有文件 (*)") keeps the request's.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
          static const QRegularExpression kSuffix(QStringLiteral("\\*\\.(\\w+)"));
          const QRegularExpressionMatch match = kSuffix.match(filter);
          dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : request.default_suffix);
        });
  }
  // Overwrite confirmation is the dialog's default for saving; kept explicit on purpose.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString DialogFileChooser::SaveFileName(const FileRequest& request) {
  return Ask(parent_, request, QFileDialog::AcceptSave);
}

QString DialogFileChooser::OpenFileName(const FileRequest& request) {
  return Ask(parent_, request, QFileDialog::AcceptOpen);
}

}  // namespace tarvel::platform
