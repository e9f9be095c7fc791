#pragma once
// Start: the splash window. It fades its picture in (ten 20 ms steps), holds it for 0.8 s,
// fades it out (ten 15 ms steps and one of 13 ms) and then hands over to the main window and
// closes; a click on the picture hands over at once. About 1.2 s in all. Where the platform
// cannot make a window translucent it stays opaque and hands over after the same ticks.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/timer.h"

class QLabel;

namespace tarvel::windows {

class Start : public QWidget {
  Q_OBJECT

 public:
  // `show_main` creates and shows the main window; it runs once, at the end.
  explicit Start(std::function<void()> show_main, QWidget* parent = nullptr);

  // Sets `frm`'s whole-window opacity, 0 (clear) to 255 (opaque). True unless it was refused.
  static bool TranslucentForm(QWidget& frm, int TranslucenceLevel);

  void Form_Activate();   // starts the animation (once)
  void Timer1_Tick();     // one step of it
  void SplashPic_Click();  // skip to the main window

  std::int16_t splash_step = 0;
  std::uint8_t splash_alpha = 0;
  int splash_phase = 0;  // 0 fading in and holding, 1 fading out

  QLabel* SplashPic;  // the picture
  QLabel* Label1;     // version
  QLabel* Label2;     // credit
  platform::Timer Timer1{20};

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HandOver();

  std::function<void()> show_main_;
  bool activated_ = false;
  bool handed_over_ = false;
};

// The splash picture, drawn here.
QPixmap SplashPicture(QSize size);

}  // namespace tarvel::windows
