#pragma once
// A file chooser that answers from a script and remembers what it was asked.

#include <QStringList>
#include <vector>

#include "platform/file_chooser.h"

namespace tarvel::test_support {

class ScriptedFileChooser final : public platform::FileChooser {
 public:
  // Answers given in order to either kind of question; none left: cancel.
  QStringList answers;
  std::vector<platform::FileRequest> asked;
  std::vector<bool> asked_to_save;  // per question: save (true) or open (false)

  QString SaveFileName(const platform::FileRequest& request) override {
    return Next(request, true);
  }
  QString OpenFileName(const platform::FileRequest& request) override {
    return Next(request, false);
  }

 private:
  QString Next(const platform::FileRequest& request, bool save) {
    asked.push_back(request);
    asked_to_save.push_back(save);
    return answers.isEmpty() ? QString() : answers.takeFirst();
  }
};

}  // namespace tarvel::test_support
