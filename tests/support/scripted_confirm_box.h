#pragma once
// A yes/no question answered from a script, remembering what was asked.

#include <QStringList>
#include <vector>

#include "platform/confirm_box.h"

namespace tarvel::test_support {

class ScriptedConfirmBox final : public tarvel::platform::ConfirmBox {
 public:
  std::vector<bool> answers;  // given in order; none left: "否"
  QStringList asked;          // the texts asked

  bool Ask(const QString&, const QString& text) override {
    asked.push_back(text);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

}  // namespace tarvel::test_support
