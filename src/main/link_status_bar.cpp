/*
 * Turns the port line, the port's state and one link-health snapshot into four display texts, and
 * shows them in a row of plain-text labels. LinkStatusTexts adds up the per-type frame rates and
 * takes the smallest time since any type's last frame. LinkStatusBar::Show copies a view into the
 * labels and hides the quiet label while its text is empty. The state colour is found by matching
 * the shown text against StateText, so the two must stay in step. A left-button release inside the
 * widget emits clicked.
 */
#include "main/link_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel::main_window {
namespace {

// kClosed, and any value outside the three listed, falls through to the closed text.
QString StateText(PortState state) {
  switch (state) {
    case PortState::kConnected: return QStringLiteral("已连接");
    case PortState::kWaiting: return QStringLiteral("等待重连");
    case PortState::kReplay: return QStringLiteral("回放");
    case PortState::kClosed: break;
  }
  return QStringLiteral("已关闭");
}

// This matches on the text because Show gets only the view's strings. Any text it does not know is
// drawn grey.
QColor StateColor(const QString& state) {
  if (state == StateText(PortState::kConnected)) return QColor(0, 128, 0);
  if (state == StateText(PortState::kWaiting)) return QColor(200, 120, 0);
  if (state == StateText(PortState::kReplay)) return QColor(0, 70, 200);
  return QColor(110, 110, 110);
}

// "0.12%"; a share too small for two decimals is not shown as none.
QString PercentText(double pct) {
  // For example, 0.003 gives "<0.01%", 0 gives "0.00%" and 1.234 gives "1.23%".
  if (pct > 0 && pct < 0.005) return QStringLiteral("<0.01%");
  return QString::number(pct, 'f', 2) + QLatin1Char('%');
}

}  // namespace

LinkStatusView LinkStatusTexts(const QString& port_line, PortState state,
                               const station::LinkHealthSnapshot& health) {
  LinkStatusView v;
  v.port = port_line;
  v.state = StateText(state);
  double frames_per_s = 0;
  // This starts at infinity, so a snapshot with no types leaves it non-finite and the quiet text
  // stays empty.
  double since_last_s = std::numeric_limits<double>::infinity();
  for (const station::TypeHealth& t : health.types) {
    frames_per_s += t.rate_1s;
    since_last_s = std::min(since_last_s, t.since_last_s);
  }
  v.rates = QStringLiteral("接收 %1 B/s   有效帧 %2 帧/s   校验错误 %3")
                .arg(std::lround(health.rx_bytes_per_s))
                .arg(std::lround(frames_per_s))
                .arg(PercentText(health.checksum_error_pct));
  const bool expecting = state == PortState::kConnected || state == PortState::kReplay;
  // For example, connected with 3.24 s since the last frame gives "距上一帧 3.2 s". A gap of 0.8 s, or
  // a closed port, leaves the text empty.
  if (expecting && std::isfinite(since_last_s) && since_last_s > 1.0)
    v.quiet = QStringLiteral("距上一帧 %1 s").arg(since_last_s, 0, 'f', 1);
  return v;
}

LinkStatusBar::LinkStatusBar(QWidget* parent)
    : QWidget(parent),
      port_label(new QLabel(this)),
      state_label(new QLabel(this)),
      rates_label(new QLabel(this)),
      quiet_label(new QLabel(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(16);
  for (QLabel* l : {port_label, state_label, rates_label, quiet_label}) {
    l->setTextFormat(Qt::PlainText);
    row->addWidget(l);
  }
  QFont bold = state_label->font();
  bold.setBold(true);
  state_label->setFont(bold);
  quiet_label->setStyleSheet(QStringLiteral("color: rgb(200, 80, 0);"));
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("点击查看链路状态"));
}

void LinkStatusBar::Show(const LinkStatusView& view) {
  // QLabel ignores a text it already shows, so an unchanged figure costs no repaint.
  port_label->setText(view.port);
  // The palette is rebuilt only when the state text changes, not on every once-a-second update.
  if (state_label->text() != view.state) {
    QPalette p = state_label->palette();
    p.setColor(QPalette::WindowText, StateColor(view.state));
    state_label->setPalette(p);
    state_label->setText(view.state);
  }
  rates_label->setText(view.rates);
  quiet_label->setText(view.quiet);
  quiet_label->setVisible(!view.quiet.isEmpty());
}

void LinkStatusBar::mouseReleaseEvent(QMouseEvent* event) {
  // The release must still be inside the bar, so pressing and then dragging off cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tarvel::main_window
