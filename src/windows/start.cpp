/*
 * Draws the splash picture and runs the splash window's fade as a small state machine on Timer1.
 * showEvent defers Form_Activate once. Form_Activate resets the step, alpha and phase, starts the
 * 20 ms timer and hides the window, and each Timer1_Tick shows the window again if it is hidden
 * and moves the opacity through TranslucentForm. Phase 0 fades in and holds, and phase 1 fades out
 * and ends in HandOver, which a left click on the picture also reaches at once. The activation,
 * the tick and HandOver all check handed_over_, so show_main_ runs at most once and no tick acts
 * after it.
 */
#include "windows/start.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

#include "platform/window_system.h"
#include "station/maker_addresses.h"
#include "widgets/centre_on_screen.h"

namespace tarvel::windows {

namespace {
constexpr QSize kPictureSize(480, 300);
}

// Paints everything into a fresh pixmap of `size`; the sky gradient covers all of it before
// anything else is drawn.
QPixmap SplashPicture(QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(18, 64, 120));
  sky.setColorAt(1, QColor(90, 160, 215));
  p.fillRect(QRect(QPoint(0, 0), size), sky);
  // The ground below a banked horizon, as the instrument shows it.
  p.save();
  // The origin moves to the horizon's centre at 55% of the height, which is (240, 165) for
  // 480×300, and the -12 degree turn banks everything drawn until restore.
  p.translate(size.width() / 2.0, size.height() * 0.55);
  p.rotate(-12);
  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0, QColor(130, 90, 46));
  ground.setColorAt(1, QColor(60, 40, 20));
  // The ground runs from -width to +width and 1.5 heights down from the turned horizon, so its
  // edges stay off the picture after the rotation.
  p.fillRect(QRectF(-size.width(), 0, size.width() * 2.0, size.height() * 1.5), ground);
  p.setPen(QPen(QColor(255, 255, 255), 2));
  p.drawLine(QPointF(-size.width(), 0), QPointF(size.width(), 0));
  p.restore();
  // The aircraft symbol.
  const QPointF c(size.width() / 2.0, size.height() * 0.55);
  p.setPen(QPen(QColor(255, 200, 40), 5, Qt::SolidLine, Qt::RoundCap));
  // Each wing is 70 px long, from 40 to 110 px either side of the centre, with a 14 px drop at its
  // inner end; the small circle marks the centre.
  p.drawLine(c + QPointF(-110, 0), c + QPointF(-40, 0));
  p.drawLine(c + QPointF(-40, 0), c + QPointF(-40, 14));
  p.drawLine(c + QPointF(40, 0), c + QPointF(110, 0));
  p.drawLine(c + QPointF(40, 0), c + QPointF(40, 14));
  p.drawEllipse(c, 4, 4);
  // The name.
  QFont title = p.font();
  title.setPixelSize(40);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QRectF(0, 24, size.width(), 50), Qt::AlignHCenter, QStringLiteral("Tarvel AHRS"));
  QFont sub = p.font();
  sub.setPixelSize(20);
  sub.setBold(false);
  p.setFont(sub);
  p.drawText(QRectF(0, 78, size.width(), 30), Qt::AlignHCenter,
             QStringLiteral("姿态航向参考系统 地面站"));
  return pm;
}

Start::Start(std::function<void()> show_main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), show_main_(std::move(show_main)) {
  setWindowTitle(QStringLiteral("启动中....."));
  // The window is the picture plus a 30 px strip below it for the two labels, 480×330 in all.
  setFixedSize(kPictureSize.width(), kPictureSize.height() + 30);
  SplashPic = new QLabel(this);
  SplashPic->setGeometry(QRect(QPoint(0, 0), kPictureSize));
  SplashPic->setPixmap(SplashPicture(kPictureSize));
  // The filter lets eventFilter turn a left click on the picture into SplashPic_Click.
  SplashPic->installEventFilter(this);
  Label1 = new QLabel(QStringLiteral("当前版本：Flight V 2.8"), this);
  Label1->setGeometry(10, kPictureSize.height() + 4, 220, 22);
  Label2 = new QLabel(QStringLiteral("Powered By ") + QLatin1String(station::kSiteHost), this);
  Label2->setGeometry(230, kPictureSize.height() + 4, 240, 22);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(&Timer1, &platform::Timer::tick, this, &Start::Timer1_Tick);
  widgets::CentreOnScreen(*this);
}

bool Start::TranslucentForm(QWidget& frm, int TranslucenceLevel) {
  // The level is clamped to 0..255 and scaled to Qt's 0.0..1.0 opacity, so 128 gives about 0.50
  // and 300 gives 1.0.
  frm.setWindowOpacity(std::clamp(TranslucenceLevel, 0, 255) / 255.0);
  // Each step of a fade is on the screen at its tick, not when the next X event comes.
  platform::SendWindowRequestsNow();
  return true;
}

void Start::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The animation starts once, when the window first comes up; showing it again in the first
  // tick does not start it over.
  if (!activated_) {
    activated_ = true;
    // A zero-delay single shot runs Form_Activate after this show event has been handled rather
    // than inside it.
    QTimer::singleShot(0, this, &Start::Form_Activate);
  }
}

void Start::Form_Activate() {
  if (handed_over_) return;
  splash_step = 0;
  splash_alpha = 0;
  splash_phase = 0;
  Timer1.SetInterval(20);
  Timer1.SetEnabled(true);
  // The window stays hidden until the first tick, 20 ms later, which shows it and sets its first
  // opacity.
  hide();
}

void Start::Timer1_Tick() {
  if (handed_over_) return;
  if (isHidden()) show();
  if (splash_phase == 0) {
    // The uint8 sums trace as follows: ten ticks of +25 reach 250, and the tenth sets the 800 ms
    // hold. The eleventh tick adds 1 (251), then switches to phase 1 with alpha 255 and 15 ms
    // ticks.
    splash_alpha = static_cast<std::uint8_t>(splash_alpha + (splash_step < 10 ? 25 : 1));
    ++splash_step;
    TranslucentForm(*this, splash_alpha);
    if (splash_step > 9) Timer1.SetInterval(800);
    if (splash_step > 10) {
      splash_phase = 1;
      splash_alpha = 255;
      splash_step = 0;
      Timer1.SetInterval(15);
    }
  } else {
    // Fading out mirrors this: ten ticks of -25 take 255 down to 5, the tenth sets 13 ms, and the
    // eleventh subtracts 1 to reach 4 and hands over.
    splash_alpha = static_cast<std::uint8_t>(splash_alpha - (splash_step < 10 ? 25 : 1));
    ++splash_step;
    TranslucentForm(*this, splash_alpha);
    if (splash_step > 9) Timer1.SetInterval(13);
    if (splash_step > 10) HandOver();
  }
}

void Start::SplashPic_Click() {
  HandOver();
}

// Only a left-button release on the picture is consumed; other buttons and other widgets' events
// go on as usual.
bool Start::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SplashPic && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    SplashPic_Click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The timer stops before show_main_, so no tick runs during or after the main window's creation;
// close comes only after the handover.
void Start::HandOver() {
  if (handed_over_) return;
  handed_over_ = true;
  Timer1.SetEnabled(false);
  if (show_main_) show_main_();
  close();
}

}  // namespace tarvel::windows
