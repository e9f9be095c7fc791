/*
 * Builds the playback bar: option sets for CSV and capture playback, and a window that reads a
 * state callback and turns the user's actions into signals. Refresh runs on each timer tick and
 * after every button or slider action. It updates the labels, what is enabled, the speed choice
 * and the slider. While Refresh moves the slider, the `refreshing_` flag keeps the slider's
 * handler from sending a jump request back.
 */
#include "log/playback_bar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <limits>

#include "log/playback.h"

namespace tarvel::csvlog {

PlaybackBarOptions CsvPlaybackOptions() {
  PlaybackBarOptions options;
  for (const double speed : kSpeeds)
    options.speeds.emplace_back(QString::number(speed) + QStringLiteral("×"), speed);
  options.step_back = QStringLiteral("上一行");
  options.step_next = QStringLiteral("下一行");
  return options;
}

PlaybackBarOptions ReplayPlaybackOptions() {
  PlaybackBarOptions options;
  for (const double speed : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
    options.speeds.emplace_back(QString::number(speed) + QStringLiteral("×"), speed);
  // Speed 0 is the as-fast-as-possible entry, placed last in the list.
  options.speeds.emplace_back(QStringLiteral("尽快"), 0.0);
  options.step_back = QStringLiteral("上一帧");
  options.step_next = QStringLiteral("下一帧");
  // Capture positions are milliseconds, so the slider starts at 0 rather than the default 1.
  options.first = 0;
  return options;
}

QString LoadingText(double share) {
  // Whole percents, never 100 before the reading has ended; anything odd reads as 0.
  const double percent = share >= 0 && share <= 1 ? std::floor(share * 100) : 0;
  return QStringLiteral("正在载入… %1%").arg(static_cast<int>(percent));
}

PlaybackBar::PlaybackBar(std::function<PlaybackState()> state, const PlaybackBarOptions& options,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), state_(std::move(state)) {
  setWindowTitle(QStringLiteral("回放控制"));
  file_label = new QLabel(this);
  file_label->setTextFormat(Qt::PlainText);
  row_label = new QLabel(this);
  pause_button = new QPushButton(QStringLiteral("暂停"), this);
  speed_list = new QComboBox(this);
  for (const auto& [text, speed] : options.speeds)
    speed_list->addItem(text, speed);
  // If `initial_speed` is not in the list, findData returns -1 and no item is selected.
  speed_list->setCurrentIndex(speed_list->findData(options.initial_speed));
  row_slider = new QSlider(Qt::Horizontal, this);
  // This minimum also limits the back button and the clamps in Refresh.
  row_slider->setMinimum(static_cast<int>(options.first));
  back_button = new QPushButton(options.step_back, this);
  next_button = new QPushButton(options.step_next, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(file_label, 0, 0, 1, 5);
  grid->addWidget(row_slider, 1, 0, 1, 5);
  grid->addWidget(row_label, 2, 0);
  grid->addWidget(back_button, 2, 1);
  grid->addWidget(pause_button, 2, 2);
  grid->addWidget(next_button, 2, 3);
  grid->addWidget(speed_list, 2, 4);
  resize(520, 110);

  connect(pause_button, &QPushButton::clicked, this, [this] {
    // The toggle is worked out from freshly read state, not from the button's text.
    emit pauseRequested(!state_().paused);
    Refresh();
  });
  // `activated` fires only on user choice, so Refresh's setCurrentIndex never emits speedChosen.
  connect(speed_list, &QComboBox::activated, this,
          [this](int index) { emit speedChosen(speed_list->itemData(index).toDouble()); });
  connect(row_slider, &QSlider::valueChanged, this, [this](int row) {
    if (refreshing_) return;
    emit jumpRequested(row);
    Refresh();
  });
  connect(back_button, &QPushButton::clicked, this, [this] {
    emit stepRequested(-1);
    Refresh();
  });
  connect(next_button, &QPushButton::clicked, this, [this] {
    emit stepRequested(1);
    Refresh();
  });
  connect(&refresh_timer, &platform::Timer::tick, this, &PlaybackBar::Refresh);
  refresh_timer.SetEnabled(true);
  Refresh();
}

void PlaybackBar::Refresh() {
  const PlaybackState s = state_();
  file_label->setText(QStringLiteral("文件: ") + QFileInfo(s.file).fileName());
  file_label->setToolTip(s.file);
  row_label->setText(s.loading ? LoadingText(*s.loading) : s.where);
  pause_button->setText(s.paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
  const bool playable = s.active && !s.loading;
  for (QWidget* w : {static_cast<QWidget*>(pause_button), static_cast<QWidget*>(row_slider),
                     static_cast<QWidget*>(speed_list)})
    w->setEnabled(playable);
  // A CSV bar at position 1, its first row, cannot step back.
  back_button->setEnabled(playable && s.paused && s.position > row_slider->minimum());
  next_button->setEnabled(playable && s.paused);
  const int index = speed_list->findData(s.speed);
  // A speed missing from the list leaves the current selection as it is.
  if (index >= 0) speed_list->setCurrentIndex(index);
  refreshing_ = true;
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  const int first = row_slider->minimum();
  // The maximum is set before the value so an old maximum cannot clip it. For example, a reach of
  // 0 on a CSV bar becomes 1.
  row_slider->setMaximum(static_cast<int>(std::clamp<std::int64_t>(s.reach, first, kMax)));
  // While the user drags, the thumb is not pulled back to the playback's position.
  if (!row_slider->isSliderDown())
    row_slider->setValue(static_cast<int>(std::clamp<std::int64_t>(s.position, first, kMax)));
  refreshing_ = false;
}

void PlaybackBar::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace tarvel::csvlog
