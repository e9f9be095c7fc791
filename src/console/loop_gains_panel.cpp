#include "console/loop_gains_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <string>

#include "console/console_parts.h"
#include "console/gain_link.h"
#include "format/lenient_number.h"
#include "link/commands.h"
#include "station/station.h"
#include "widgets/frame_box.h"
#include "widgets/number_texts.h"

namespace tarvel::console {
namespace {

using tuning::GainBook;

// The background of a box that differs from the board's gain.
const QColor kDiffersFromBoard(255, 240, 160);
const QString kMarkedTip =
    QStringLiteral("黄色：框中的值与飞控中的不同（或尚未从飞控读取），写入并核对后恢复");

// The window names of the boxes and buttons, loop by loop.
const char* const kBoxNames[5][3] = {{"Text1", "Text2", "Text3"},
                                     {"Text6", "Text5", "Text4"},
                                     {"Text9", "Text8", "Text7"},
                                     {"Text12", "Text11", "Text10"},
                                     {"Text13", "Text14", "Text15"}};
const char* const kReadNames[5] = {"Command1", "Command4", "Command6", "Command9", "Command10"};
const char* const kWriteNames[5] = {"Command2", "Command3", "Command5", "Command8", "Command11"};

// A typed text's gain: a number (blanks around it allowed) within single precision. Parsed
// leniently, "o.5" or an empty box would be a gain of 0.
std::optional<float> TypedGain(const QString& text) {
  const std::string typed = text.toStdString();
  if (!format::IsNumber(typed)) return std::nullopt;
  return link::PidGainFromText(typed);
}

}  // namespace

LoopGainsPanel::LoopGainsPanel(station::Station& station, GainLink& gains, QWidget* parent)
    : QWidget(parent), station_(station), gains_(gains) {
  Build();
  connect(&gains_, &GainLink::changed, this, &LoopGainsPanel::ShowLoop);
  connect(&gains_, &GainLink::refused, this, &LoopGainsPanel::SayRefused);
}

void LoopGainsPanel::Build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  for (int loop = 1; loop <= kLoops; ++loop) {
    LoopControls& c = loops_[static_cast<std::size_t>(loop - 1)];
    auto* frame = new widgets::FrameBox(LoopName(loop), this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 4, 8, 8);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 24);
    grid->setColumnMinimumWidth(1, 92);
    grid->setColumnStretch(1, 1);
    for (int g = 0; g < 3; ++g) {
      grid->addWidget(MakeLabel(frame, GainName(g)), g, 0);
      QLineEdit* box = new QLineEdit(QStringLiteral("0"), frame);
      box->setObjectName(QLatin1String(kBoxNames[loop - 1][g]));
      // The column's width, not the box's own wish for a dozen digits, sets the frame's.
      box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      box->setMinimumSize(60, 24);
      grid->addWidget(box, g, 1);
      c.boxes[static_cast<std::size_t>(g)] = box;
      connect(box, &QLineEdit::textEdited, this, [this, loop, g] { Edited(loop, g); });
    }
    c.read = MakeButton(frame, QStringLiteral("读取"), 56);
    c.write = MakeButton(frame, QStringLiteral("写入"), 56);
    c.read->setObjectName(QLatin1String(kReadNames[loop - 1]));
    c.write->setObjectName(QLatin1String(kWriteNames[loop - 1]));
    c.write->setEnabled(false);  // until the loop has gains to send
    c.write->setToolTip(QStringLiteral("写入后读回核对"));
    connect(c.read, &QPushButton::clicked, this, [this, loop] { gains_.Read(loop); });
    connect(c.write, &QPushButton::clicked, this, [this, loop] { gains_.Write(loop); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.read);
    buttons->addStretch(1);
    buttons->addWidget(c.write);
    grid->setRowMinimumHeight(3, 8);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);
    row->addWidget(frame, 1);
  }
}

void LoopGainsPanel::Edited(int loop, int gain) {
  gains_.Type(loop, gain, TypedGain(Box(loop, gain)->text()));
}

void LoopGainsPanel::ShowLoop(int loop) {
  const GainBook& book = gains_.book();
  bool users = false;
  for (int g = 0; g < 3; ++g) {
    QLineEdit* box = Box(loop, g);
    const std::optional<float> value = book.box(loop, g);
    // The texts of typed and written boxes are the user's own.
    if (book.source(loop, g) == GainBook::Source::kRead && value)
      box->setText(widgets::Fixed(*value, 3));
    else if (book.source(loop, g) == GainBook::Source::kLoaded && value)
      box->setText(widgets::Decimal(*value));  // exactly the file's value
    users = users || book.Users(loop, g);
    const bool marked = book.Marked(loop, g);
    if (marked == (box->toolTip() == kMarkedTip)) continue;
    box->setToolTip(marked ? kMarkedTip : QString());
    QPalette palette;  // inherited again, unless marked
    if (marked) {
      palette = box->palette();
      palette.setColor(QPalette::Base, kDiffersFromBoard);
    }
    box->setPalette(palette);
  }
  loops_[static_cast<std::size_t>(loop - 1)].write->setEnabled(book.Known(loop) || users);
}

void LoopGainsPanel::SayRefused(int loop) {
  for (int g = 0; g < 3; ++g) {
    if (gains_.book().box(loop, g)) continue;
    // A box read as 0 or an infinite gain would reach the flight controller as a real
    // command: the loop is refused whole.
    const QString text = Box(loop, g)->text();
    if (!format::IsNumber(text.toStdString())) {
      station_.log.Post(
          QStringLiteral("%1 的 %2 “%3” 不是数字，未发送").arg(LoopName(loop), GainName(g), text));
    } else {
      station_.log.Post(LoopName(loop) + QStringLiteral(" 参数超出范围,未发送"));
    }
    return;
  }
}

}  // namespace tarvel::console
