#pragma once
// A yes/no question to the user behind a small interface, so tests answer it without a
// message box on screen. Only for user actions: never ask from the receive path or one of
// its timer ticks (the box runs a nested event loop).

#include <QString>

class QWidget;

namespace tarvel::platform {

class ConfirmBox {
 public:
  virtual ~ConfirmBox() = default;
  // True when the user agrees.
  virtual bool Ask(const QString& title, const QString& text) = 0;
};

// The desktop's message box with "是" and "否", "否" the default; modal over `parent` (may be
// null).
class DialogConfirmBox final : public ConfirmBox {
 public:
  explicit DialogConfirmBox(QWidget* parent = nullptr) : parent_(parent) {}
  bool Ask(const QString& title, const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace tarvel::platform
