#pragma once
// The waveform plot's colours and fixed texts, shared by its parts (the drawing on screen, the
// key beside it, the SVG picture drawn from data) so that all of them look alike.

#include <QColor>
#include <QString>

namespace tarvel::widgets::wave_style {

inline const QColor kBackground(84, 84, 84);
inline const QColor kForeground(225, 225, 225);  // axis text on the dark background
inline const QColor kGridLine(150, 150, 150);
inline const QColor kZeroLine(190, 190, 190);
inline const QColor kKeyFill(64, 64, 64);
inline const QColor kKeyBorder(150, 150, 150);
inline const QColor kKeyHiddenText(140, 140, 140);
inline const QColor kCursorLine(235, 235, 235);
inline const QColor kBoxFill(40, 40, 40, 220);  // behind the cursor's values and the pause note
inline const QColor kMarkLine(200, 200, 255);
inline const QColor kChangeMark(60, 220, 255);  // apart from the marks above and the curves
inline const QColor kPausedText(255, 210, 90);

inline const QString kTimeAxisLabel = QStringLiteral("时间 (s)");
inline const QString kPausedNote = QStringLiteral("已暂停");

}  // namespace tarvel::widgets::wave_style
