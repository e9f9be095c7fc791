// A calibration run against the built-in simulated board, fast-forwarded, with pictures of
// the windows on the way (for looking at them, not a test):
//   calib_shots OUT_DIR
// writes dialog1.png, calib_08s.png, calib_30s.png, calib_64s.png, optical_flow.png and the
// run's samples as samples.csv (for tarvel-magfit).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "app/forms.h"
#include "calib/dialog1.h"
#include "calib/hmc5883_calib.h"
#include "magfit/sample_csv.h"
#include "main/osc.h"
#include "platform/sim_serial_port.h"
#include "windows/optical_flow.h"

using namespace tarvel;

// Exits with 2 unless exactly one output folder is given.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: calib_shots OUT_DIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  // The settings file lives in a temporary folder, so the run leaves no settings behind.
  QTemporaryDir ini_dir;
  platform::SimSerialPort port;
  app::Forms forms(port, ini_dir.filePath("OSC.ini").toStdString());
  forms.osc().show();
  emit forms.osc().findChild<platform::Timer*>("Timer_Getdata")->tick();
  forms.station().port_control.Switch();
  // Several passes of the event loop, so work posted while handling earlier events is also done.
  const auto settle = [] {
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
  };
  // Advance takes milliseconds of simulated board time, as the 20 ms steps below show.
  port.Advance(2000);
  settle();

  forms.osc().findChild<QPushButton*>("Command2")->click();
  settle();
  forms.dialog1().grab().save(out + "/dialog1.png");
  forms.dialog1().OKButton->click();
  calib::hmc5883_calib& window = forms.calibration();
  int simulated_ms = 0;
  // Simulated time runs on in 20 ms steps up to each shot's second. The window's timers are then
  // called directly so the picture shows the latest data.
  for (const int shot_s : {8, 30, 64}) {
    while (simulated_ms < shot_s * 1000) {
      port.Advance(20);
      simulated_ms += 20;
      QApplication::processEvents();
    }
    window.Timer1_Tick();
    window.Analysis_Tick();
    settle();
    // The seconds are zero-padded to two digits: 8 gives calib_08s.png.
    window.grab().save(out + QStringLiteral("/calib_%1s.png").arg(shot_s, 2, 10, QLatin1Char('0')));
  }
  // Written after the 64 s shot, so the file holds the session's samples up to then.
  const std::string csv = magfit::SampleCsvText(window.samples());
  QFile file(out + "/samples.csv");
  if (file.open(QIODevice::WriteOnly)) file.write(csv.data(), static_cast<qint64>(csv.size()));
  file.close();

  forms.osc().findChild<QAction*>("optical")->trigger();
  // Twenty 20 ms steps give the optical flow window 400 ms of data before its picture.
  for (int i = 0; i < 20; ++i) {
    port.Advance(20);
    QApplication::processEvents();
  }
  settle();
  forms.optical_flow().grab().save(out + "/optical_flow.png");
  std::printf("samples %zu, coverage %.1f%%\n", window.samples().size(),
              window.analysis().coverage.percent());
  return 0;
}
