#pragma once
// The desktop's own file dialogs behind platform::FileChooser.

#include "platform/file_chooser.h"

class QWidget;

namespace tarvel::platform {

// Modal over `parent` (may be null).
class DialogFileChooser final : public FileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  QString SaveFileName(const FileRequest& request) override;
  QString OpenFileName(const FileRequest& request) override;

 private:
  QWidget* parent_;
};

}  // namespace tarvel::platform
