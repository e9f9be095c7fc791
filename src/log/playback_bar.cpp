#include "log/playback_bar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <limits>

#include "log/playback.h"

namespace tarvel::csvlog {

PlaybackBar::PlaybackBar(std::function<PlaybackState()> state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(std::move(state)) {
  setWindowTitle(QStringLiteral("回放控制"));
  file_label = new QLabel(this);
  file_label->setTextFormat(Qt::PlainText);
  row_label = new QLabel(this);
  pause_button = new QPushButton(QStringLiteral("暂停"), this);
  speed_list = new QComboBox(this);
  for (const double speed : kSpeeds)
    speed_list->addItem(QString::number(speed) + QStringLiteral("×"), speed);
  speed_list->setCurrentIndex(2);  // 1×
  row_slider = new QSlider(Qt::Horizontal, this);
  row_slider->setMinimum(1);
  back_button = new QPushButton(QStringLiteral("上一行"), this);
  next_button = new QPushButton(QStringLiteral("下一行"), this);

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
    emit pauseRequested(!state_().paused);
    Refresh();
  });
  connect(speed_list, &QComboBox::activated, this, [this](int index) {
    emit speedChosen(speed_list->itemData(index).toDouble());
  });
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
  const QString total = s.rows_complete ? QString::number(s.rows_known)
                                        : QString::number(s.rows_known) +
                                              QStringLiteral("+（正在建立索引）");
  row_label->setText(QStringLiteral("第 %1 行 / 共 %2 行").arg(s.row).arg(total));
  pause_button->setText(s.paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
  for (QWidget* w : {static_cast<QWidget*>(pause_button), static_cast<QWidget*>(row_slider),
                     static_cast<QWidget*>(speed_list)})
    w->setEnabled(s.active);
  back_button->setEnabled(s.active && s.paused && s.row > 1);
  next_button->setEnabled(s.active && s.paused);
  const int index = speed_list->findData(s.speed);
  if (index >= 0) speed_list->setCurrentIndex(index);
  refreshing_ = true;
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  row_slider->setMaximum(static_cast<int>(std::clamp<std::int64_t>(s.rows_known, 1, kMax)));
  if (!row_slider->isSliderDown())
    row_slider->setValue(static_cast<int>(std::clamp<std::int64_t>(s.row, 1, kMax)));
  refreshing_ = false;
}

}  // namespace tarvel::csvlog
