#pragma once
// LinkStatus, the "链路状态" window: how the serial link is doing, from station::LinkHealth.
//
// Contract:
//  - Table1 holds the link's totals and rates, and the telemetry's datagrams sent and dropped
//    (station::TelemetryOut), two title/value pairs a row; Table2 one row per
//    TYPE seen, in TYPE order. Both show one snapshot: a fresh one when the window is shown,
//    then the station's once-a-second one (session::HealthTicker) while it is visible.
//  - "清零" (Command1) zeroes every count of the station's LinkHealth (through the ticker) and
//    shows the zeros at once.
//  - The window never changes the LinkHealth otherwise.
//  - Not modal: the station keeps running underneath; Esc closes it as its close box does.
//
// Controls keep window-style names and are public so the station and the tests can read them.

#include <QWidget>
#include <functional>

#include "station/link_health.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvel::session {
class HealthTicker;
}

namespace tarvel::windows {

class LinkStatus : public QWidget {
  Q_OBJECT

 public:
  // `ticker` must outlive the window.
  explicit LinkStatus(session::HealthTicker& ticker, QWidget* parent = nullptr);

  // Shows a fresh snapshot in both tables and the line label.
  void Refresh();
  void Command1_Click();  // "清零"

  QLabel* Label1;         // the line settings the load is worked out for
  QTableWidget* Table1;   // link totals and rates: title, value, title, value
  QLabel* Label2;         // "各类型帧" above Table2
  QTableWidget* Table2;   // one row per TYPE seen: counts, rates, period, jitter, age
  QPushButton* Command1;  // "清零"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const station::LinkHealthSnapshot& s);
  void ShowLink(const station::LinkHealthSnapshot& s);
  void ShowTypes(const station::LinkHealthSnapshot& s);

  session::HealthTicker& ticker_;
};

}  // namespace tarvel::windows
