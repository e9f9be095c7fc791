#pragma once
// FlyPID, the flight-control console: receiver inputs and motor/servo outputs as bars, GPS,
// navigation target and system status as text, the gains of the five control loops with read
// and write buttons, and a live plot of the loop selected for tracking.
//
// Contract:
//  - The controls are made by the constructor; the load step (EnsureLoaded) runs once in the
//    window's life, on the first show or on the first widget update by a decoder, whichever
//    comes first (after the close box the window is made anew and loads again). It sets the
//    fourteen channel values to 1500, selects the roll loop for tracking (which sends the
//    select frame if the port is open) and starts Timer1.
//  - The PWM frames go to the station's ConsoleChannels record and never load the window;
//    Timer1 copies that record onto the bars while the window is loaded.
//  - Every command goes through the station's command sender: the whole frame if the port is
//    open, then the TXD lamp; with the port closed nothing at all. Only servo_mid logs its
//    command; "全部读取" and "全部写入" log what they did.
//  - The loop selector sends the select frame when the user picks a loop from its list (also
//    the same one again) or confirms an exactly typed loop name with Enter; typing alone
//    sends nothing.
//  - A loop's "写入" button stays disabled until that loop's gains have been read back.
//  - A gain box whose text is not a number (an empty box, "o.5", "1.5abc") or not a finite
//    single-precision one blocks the write of its loop: nothing is sent and the log says
//    which loop was refused, and for a text that is not a number which box holds it.
//  - The boxes show gains read back with three decimals, but a box the user has not edited
//    since the read (still showing the text the read put there) writes the exact value read,
//    so writing a loop back unchanged never rounds a small gain away. An edited box writes
//    what it shows. A box filled by "载入参数…" likewise writes the exact value of the file.
//
// Tuning helpers (fly_pid_tuning.cpp):
//  - "全部读取" reads loops 1..5 in turn: one read command, then the next once that loop's PID
//    frame came or Timer2 (500 ms) ran out; the log then says which loops answered and which
//    did not. With the port closed it sends nothing (the sender says so, as for every
//    command). A press while a round is running is ignored: the round goes on. A command that
//    cannot go out in the middle (the port closed meanwhile, a replay) ends the round, and the
//    log says which loops were left unread.
//  - "全部写入" writes, through each loop's own write (Send_writePID), every loop read before
//    whose boxes are not as read (edited, or loaded with another value); the log says which
//    loops were written and why the others were not (unchanged, never read, refused).
//  - "保存参数…" writes the five loops' gains (the exact ones behind unedited boxes, else the
//    box's number; a box that is not a number refuses the save) with the date, the port and
//    its line and a note into a gain-set file (tuning/gain_set.h); a note holding control
//    characters other than tab refuses the save, nothing written. "载入参数…" fills the boxes
//    from such a file and sends nothing; a box whose gain differs from the loop's last read
//    (or whose loop was never read) gets a light yellow background until it equals the read
//    gain again or the loop is read. Both log their outcome; a refused file with its reason.
//  - Step response: the tracking samples, stamped by the plot's clock, feed a
//    tuning::StepAnalyzer with the threshold of Spin1 ("阶跃阈值"). Each reported step is
//    marked on the plot; its figures go to the panel's labels and the table of the last ten
//    (newest first), while the window is visible, else when it is shown next. Picking another
//    loop, changing the threshold or a gap in the samples starts the detection afresh; the
//    first two also forget the steps shown. After another loop is picked, the samples of the
//    first 0.25 s are not analysed (the old loop's may still be arriving).
//
// Controls keep their window names and are public so Forms and the tests can reach them; the
// handlers are public for the same reason and are what the signals call.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "link/reports.h"
#include "platform/timer.h"
#include "station/station.h"
#include "tuning/step_response.h"
#include "widgets/readout_label.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QTableWidget;

namespace tarvel::widgets {
class LedBar;
class RoundLed;
class WavePlot;
}  // namespace tarvel::widgets

namespace tarvel::console {

class servomid;

class FlyPID : public QWidget {
  Q_OBJECT

 public:
  // Number of control loops: 1 roll, 2 pitch, 3 yaw, 4 altitude, 5 angle balance.
  static constexpr int kLoops = 5;

  // How long "全部读取" waits for each loop's answer.
  static constexpr int kReadAllWaitMs = 500;
  // "横滚PID" .. "角度平衡PID" for loops 1..5.
  static QString LoopName(int loop);

  // `station` is what the windows share and outlives the console; its file dialogs ask for
  // gain-set files and pictures. `view_memory` keeps the last loop and the plot's view
  // choices between runs (null: not kept); `plot_clock` stamps the tracking plot (empty:
  // steady clock).
  explicit FlyPID(station::Station& station, QSettings* view_memory = nullptr,
                  std::function<double()> plot_clock = {}, QWidget* parent = nullptr);
  ~FlyPID() override;

  // Asks for the note of a gain set being saved (title, question); no answer: cancelled.
  // Unset: the desktop's input dialog.
  std::function<std::optional<QString>(const QString&, const QString&)> ask_note;

  // The load step; only the first call does anything.
  void EnsureLoaded();
  bool loaded() const { return loaded_; }

  // --- Commands to the board: silent while the port is closed.
  void servo_mid();  // record the receiver values as servo neutral
  // Each returns whether its frame went out.
  bool Send_readPID(std::uint8_t n);      // ask for the gains of loop n
  void Send_seePID(std::uint8_t n);       // select loop n for the tracking samples
  bool Send_writePID(std::uint8_t loop);  // the gains of `loop` from its three boxes

  // --- Decoded frames for the widgets; each loads the window first.
  void Decode_Track(const link::TrackReport& report);
  void Decode_PID(const link::PidReport& report);  // loops outside 1..5 are ignored
  void Decode_GPS(const link::GpsReport& report);
  void Decode_Target(const link::TargetReport& report);
  void Decode_Status(const link::StatusReport& report);
  // The receiver's heartbeat after a GPS, target or status frame.
  void ToggleGpsLed();
  void ToggleTargetLed();
  void ToggleStatusLed();
  // Greys the GPS, target, status and tracking read-outs whose frames have gone quiet, by the
  // station's once-a-second snapshot of the link's health (the console follows its ticker);
  // their next frame draws them normally again.
  void JudgeStale(const station::LinkHealthSnapshot& health);

  // --- Handlers (called by signals; public so tests can drive them without waiting)
  void Timer1_Tick();                // bars and value labels from the channel record
  void Combo1_Click();               // a loop was picked (or its exact name confirmed)
  void ReadButton_Click(int loop);   // Command1, 4, 6, 9, 10
  void WriteButton_Click(int loop);  // Command2, 3, 5, 8, 11
  void Command12_Click();            // "记录中立值": asks for confirmation in servomid
  void Command7_Click();             // "跟踪最新"
  void Check2_Click();               // show or hide the control-output trace
  void Command13_Click();            // "全部读取"
  void Timer2_Tick();                // "全部读取": the loop asked did not answer in time
  void Command14_Click();            // "全部写入"
  void Command15_Click();            // "保存参数…"
  void Command16_Click();            // "载入参数…"
  // "载入参数…" without the dialog: fills the boxes from the gain-set file at `path`.
  void LoadGainSet(const QString& path);
  void Spin1_Changed();  // the step threshold: detection starts afresh

  // Whether box 0 (P), 1 (I) or 2 (D) of `loop` (1..5) is coloured as differing from the
  // board's gains.
  bool gain_marked(int loop, int box) const;
  // Whether "全部读取" is waiting for an answer.
  bool reading_all() const { return read_all_loop_ != 0; }
  const tuning::StepAnalyzer& step_analyzer() const { return steps_; }

  // --- Controls
  QGroupBox* Frame_in;                                                // "PWM输入"
  widgets::LedBar *input1, *input2;                                   // receiver CH1, CH2
  widgets::LedBar *iLedBarX1, *iLedBarX2;                             // receiver CH3, CH4
  widgets::LedBar *iLedBarX3, *iLedBarX4;                             // receiver CH5, CH6
  QLabel *Label1, *Label3, *Label5, *Label7, *Label9, *Label11;       // "CH1".."CH6"
  QLabel *Label2, *Label4, *Label6, *Label8, *Label10, *Label12;      // receiver pulse widths
  QPushButton* Command12;                                             // "记录中立值"
  QGroupBox* Frame_out;                                               // "PWM输出"
  widgets::LedBar *iLedBarX5, *iLedBarX6, *iLedBarX7, *iLedBarX8;     // outputs CH1..CH4
  widgets::LedBar *iLedBarX9, *iLedBarX10, *iLedBarX11, *iLedBarX12;  // outputs CH5..CH8
  QLabel *Label13, *Label15, *Label17, *Label19;                      // "CH1".."CH4"
  QLabel *Label21, *Label23, *Label25, *Label27;                      // "CH5".."CH8"
  QLabel *Label14, *Label16, *Label18, *Label20;  // output pulse widths CH1..CH4
  QLabel *Label22, *Label24, *Label26, *Label28;  // output pulse widths CH5..CH8

  std::array<QGroupBox*, kLoops> pid_frames{};  // "横滚PID" .. "角度平衡PID", loop 1..5
  QLineEdit *Text1, *Text2, *Text3;             // roll P, I, D
  QLineEdit *Text6, *Text5, *Text4;             // pitch P, I, D
  QLineEdit *Text9, *Text8, *Text7;             // yaw P, I, D
  QLineEdit *Text12, *Text11, *Text10;          // altitude P, I, D
  QLineEdit *Text13, *Text14, *Text15;          // angle balance P, I, D
  QPushButton *Command1, *Command2;             // roll "读取", "写入"
  QPushButton *Command4, *Command3;             // pitch "读取", "写入"
  QPushButton *Command6, *Command5;             // yaw "读取", "写入"
  QPushButton *Command9, *Command8;             // altitude "读取", "写入"
  QPushButton *Command10, *Command11;           // angle balance "读取", "写入"

  QComboBox* Combo1;           // loop to track (typing selects nothing by itself)
  QCheckBox* Check1;           // "跟踪PID"
  widgets::WavePlot* iPlotX1;  // tracking plot: 0 target, 1 current, 2 control output
  QCheckBox* Check2;           // show the control-output trace
  QPushButton* Command7;       // "跟踪最新": the plot follows the newest samples again
  QLabel* Label42;             // "目标值："
  QLabel* Label43;             // "当前值："
  QLabel* Label44;             // "控制量："
  QPushButton* Command13;      // "全部读取": the five loops' gains in turn
  QPushButton* Command14;      // "全部写入": every loop changed since its read
  QPushButton* Command15;      // "保存参数…": the five loops' gains into a file
  QPushButton* Command16;      // "载入参数…": the boxes from a file, nothing sent

  QGroupBox* Frame_step;  // "阶跃响应", beside the tracking plot
  QDoubleSpinBox* Spin1;  // "阶跃阈值": the smallest change of the target that is a step
  QLabel* Label65;        // rise time of the last step
  QLabel* Label66;        // overshoot
  QLabel* Label67;        // settling time, or "未稳定"
  QLabel* Label68;        // steady-state error
  QTableWidget* Grid1;    // the last ten steps, newest first

  QGroupBox* Frame_gps;            // "GPS位置"
  widgets::RoundLed* iLedRoundX1;  // toggles with every GPS frame
  QLabel* Label29;                 // longitude
  QLabel* Label48;                 // latitude
  QLabel* Label49;                 // altitude
  QLabel* Label50;                 // course
  QLabel* Label51;                 // ground speed
  QLabel* Label52;                 // satellites in use
  QGroupBox* Frame_target;         // "目标信息"
  widgets::RoundLed* iLedRoundX2;  // toggles with every target frame
  QLabel* Label53;                 // distance to the target
  QLabel* Label54;                 // Y control output
  QLabel* Label55;                 // X control output
  QLabel* Label56;                 // target altitude
  QLabel* Label57;                 // target latitude
  QLabel* Label58;                 // target longitude
  QGroupBox* Frame_status;         // "系统状态"
  widgets::RoundLed* iLedRoundX3;  // toggles with every status frame
  QLabel* Label59;                 // flight mode
  QLabel* Label60;                 // servo supply voltage
  QLabel* Label61;                 // main battery voltage
  QLabel* Label62;                 // error code
  QLabel* Label63;                 // time since power-on
  QLabel* Label64;                 // I2C error count

  servomid* servo_dialog = nullptr;        // servo-neutral confirmation, made on first use
  platform::Timer Timer1{20};              // PWM bars and labels, while loaded
  platform::Timer Timer2{kReadAllWaitMs};  // "全部读取": the wait for one loop's answer

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct LoopControls {
    QLineEdit *p, *i, *d;
    QPushButton *read, *write;
  };

  void BuildControls(std::function<double()> plot_clock);
  void ConnectSignals();
  void ConnectTuning();
  const LoopControls& Loop(int loop) const { return loops_[loop - 1]; }
  QLineEdit* Box(int loop, int box) const;
  // What box 0 (P), 1 (I) or 2 (D) of `loop` holds for the board: the exact gain behind a box
  // not edited since a read or load, else the typed text, which must be a number (blanks
  // around it allowed) within single precision. The write, "全部写入" and "保存参数…" all go
  // by this one check.
  enum class GainProblem { kNone, kNotANumber, kOutOfRange };
  struct CheckedGain {
    float value = 0;
    GainProblem problem = GainProblem::kNone;
  };
  CheckedGain CheckGain(int loop, int box) const;
  // "Pk", "Ik", "Dk" for boxes 0..2, as the log names them.
  static QString BoxName(int box);
  // Whether the box still shows the exact gain the loop's last read put there.
  bool BoxAsRead(int loop, int box) const;
  // Colours the box as differing from the board's gains, or not.
  void MarkGain(int loop, int box, bool marked);
  // The user typed in a box.
  void GainEdited(int loop, int box);
  // "全部读取": asks the next loop, or ends the round with its report.
  void ReadAllNext();
  void EndReadAll(bool complete);
  // A step the analyzer reported: its mark, and the panel when it can be seen.
  void StepReported(const tuning::StepFigures& figures);
  void ShowSteps();
  // Forgets the steps and starts the detection afresh with Spin1's threshold.
  void RestartSteps();

  // The exact gain behind a box's text, put there by a read or a load.
  struct BoxGain {
    QString shown;       // the text the read or load put into the box
    float value = 0;     // the gain it stands for
    bool exact = false;  // put there, and not edited by the user since
  };

  void RememberView(QSettings* memory);

  station::Station& station_;
  std::array<LoopControls, kLoops> loops_{};
  std::array<std::array<BoxGain, 3>, kLoops> box_gains_{};
  // The gains the board sent at each loop's last read.
  std::array<std::optional<std::array<float, 3>>, kLoops> read_gains_{};
  std::array<std::array<bool, 3>, kLoops> gain_marks_{};  // boxes coloured as differing
  // "全部读取": the loop asked (0: no round running) and which loops answered.
  int read_all_loop_ = 0;
  std::array<bool, kLoops> read_all_answered_{};
  // Step responses of the tracked loop.
  tuning::StepAnalyzer steps_;
  int steps_loop_ = -1;      // Combo1's index the analysis is of
  bool steps_shown_ = true;  // the panel shows the analyzer's steps
  // After another loop is picked, samples of the old one may still be on the line: the
  // analysis takes the samples from kSelectSettleS after the first one that follows.
  static constexpr double kSelectSettleS = 0.25;
  bool steps_settle_ = false;  // the next sample starts that wait
  double steps_from_ = -std::numeric_limits<double>::infinity();  // plot time
  // The bars and value labels Timer1 writes, in channel order.
  std::array<widgets::LedBar*, 6> in_bars_{};
  std::array<QLabel*, 6> in_values_{};
  std::array<widgets::LedBar*, 8> out_bars_{};
  std::array<QLabel*, 8> out_values_{};
  bool loaded_ = false;
  int first_loop_ = 0;  // Combo1 index the load step selects
  // The read-outs of the GPS, target, status and track frames, greyed while those stop.
  std::array<widgets::StaleReadouts, 4> stale_groups_;
};

}  // namespace tarvel::console
