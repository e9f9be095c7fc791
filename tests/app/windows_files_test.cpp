// On Windows, every kind of file the station writes and reads, in a folder with a Chinese name,
// through the windows' own code and the tools: a narrow file name would be taken in the ANSI
// code page (or byte by byte), and the tools' output must keep bare newlines as on Linux.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <functional>

#include "app/forms.h"
#include "big3d/big3d.h"
#include "big3d/x_file_writer.h"
#include "calib/hmc5883_calib.h"
#include "log/playback_bar.h"
#include "main/osc.h"
#include "platform/replay_serial_port.h"
#include "platform/selecting_serial_port.h"
#include "sim/report_encoder.h"
#include "support/controls.h"
#include "support/fake_serial_port.h"
#include "support/scratch_dir.h"
#include "support/scripted_file_chooser.h"

namespace tarvel::app {
namespace {

// What `program` prints for `file`: JSON lines, each ending in a bare newline.
void ExpectJsonLines(const char* program, const QString& file) {
  QProcess tool;
  tool.start(QString::fromUtf8(program), {file});
  ASSERT_TRUE(tool.waitForFinished(60'000));
  EXPECT_EQ(tool.exitCode(), 0);
  const QByteArray out = tool.readAllStandardOutput();
  EXPECT_TRUE(out.startsWith('{') && out.endsWith("}\n") && !out.contains('\r')) << out.data();
}

// A model of one box whose texture is named `texture` (the bytes the file holds).
void WriteModel(const QString& file, const std::string& texture) {
  test_support::XMesh mesh;
  test_support::AddXBox(mesh, {-1, -1, -1}, {1, 1, 1}, 0);
  mesh.materials = {{{1, 1, 1, 1}, texture}};
  mesh.uvs.resize(mesh.positions.size());
  test_support::WriteX(file.toStdWString(), mesh, test_support::XEncoding::kText);
}

class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::create_directories(dir_));
    Forms::Services services;
    services.files = &files_;
    services.replay = &replay_;
    services.use_replay = [this](bool on) { port_.UseReplay(on ? &replay_ : nullptr); };
    services.ask_text = [](const QString&, const QString&, const QString&) {
      return QStringLiteral("115200,n,8,1");
    };
    services.model_file = dir_ / "liti8.x";
    forms_ = std::make_unique<Forms>(
        port_, dir_ / "OSC.ini", [] { return 0; }, services);
    test_support::Tick(osc(), "Timer_Getdata");
  }
  main_window::OSC& osc() { return forms_->osc(); }
  std::string LastLog() {
    return test_support::Control<QPlainTextEdit>(osc(), "Text_msg")
        ->toPlainText()
        .split('\n')
        .last()
        .toStdString();
  }
  void DeliverAttitude() {
    for (float yaw : {10.0f, 11.0f, 12.0f}) {
      link::ImuReport r;
      r.yaw = yaw;
      real_.Deliver(sim::EncodeCleanFrame(r));
    }
  }
  // Opens `file` through "回放原始数据" and ends the replay again.
  void Replay(const QString& file) {
    files_.answers << file;
    test_support::Control<QAction>(osc(), "raw_replay")->trigger();
    // Read on a thread of its own, taken over here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !replay_.loading(); }, 10000));
    EXPECT_TRUE(port_.IsReplay()) << LastLog();
    if (csvlog::PlaybackBar* bar = forms_->find_replay_bar()) bar->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test_support::ScratchDir scratch_{"tarvel_windows_files_"};
  const std::filesystem::path dir_ = scratch_.path() / std::filesystem::path(u8"测试数据");
  test_support::FakeSerialPort real_, simulated_;
  platform::SelectingSerialPort port_{real_, simulated_};
  platform::ReplaySerialPort replay_{[] { return 0; }};
  test_support::ScriptedFileChooser files_;
  std::unique_ptr<Forms> forms_;
};

TEST_F(WindowsFilesTest, EveryKindOfFileIsWrittenAndReadInAChineseFolder) {
  struct Case {
    const char* what;
    const char8_t* name;
    std::function<void(const QString&)> write, read;  // given the file
  };
  const auto model_loads = [&](const QString&) {
    EXPECT_TRUE(forms_->big3D().InitGeometry()) << LastLog();
  };
  const Case cases[] = {
      {"CSV log", u8"姿态记录.csv",
       [&](const QString& file) {
         files_.answers << file;
         forms_->station().csv.Record(1);
         DeliverAttitude();
         forms_->station().recorder.Stop();
       },
       [&](const QString& file) {
         files_.answers << file;
         forms_->station().csv.Play();
         ASSERT_TRUE(forms_->station().player.active()) << LastLog();
         forms_->station().player.file().WaitForIndex();
         EXPECT_EQ(forms_->station().player.file().rows_indexed(),
                   4);  // the resolutions and three rows
       }},
      {"raw capture", u8"原始数据.tcap",
       [&](const QString& file) {
         DeliverAttitude();
         files_.answers << file;
         forms_->station().raw_files.SaveHistory();
       },
       [&](const QString& file) {
         Replay(file);
         ExpectJsonLines(TARVEL_DECODE_PATH, file);
       }},
      {"raw bytes", u8"原始字节.bin",
       [&](const QString& file) {
         const auto frame = sim::EncodeCleanFrame(link::ImuReport{});
         std::ofstream(std::filesystem::path(file.toStdWString()), std::ios::binary)
             .write(reinterpret_cast<const char*>(frame.data()), std::ssize(frame));
       },
       [&](const QString& file) {
         Replay(file);
         ExpectJsonLines(TARVEL_DECODE_PATH, file);
       }},
      {"magnetometer samples", u8"磁力计样本.csv",
       [&](const QString& file) {
         calib::hmc5883_calib& w = forms_->calibration();
         w.show();
         for (int i = 0; i < 8; ++i)
           w.AddSample({.mag_x = i % 2 ? 300 : -300, .mag_y = 40 * i, .mag_z = 250 - 60 * i});
         files_.answers << file;
         w.Command2_Click();
       },
       [&](const QString& file) { ExpectJsonLines(TARVEL_MAGFIT_PATH, file); }},
      {"3D model, texture named in UTF-8", u8"liti8.x",
       [&](const QString& file) {
         QImage skin(4, 4, QImage::Format_RGB32);
         skin.fill(Qt::red);
         ASSERT_TRUE(skin.save(QString::fromStdWString((dir_ / u8"贴图.png").wstring())));
         WriteModel(file, "\xE8\xB4\xB4\xE5\x9B\xBE.png");
       },
       model_loads},
      // As a Windows tool writes the name: in the ANSI code page (GBK here).
      {"3D model, texture named in GBK", u8"liti8.x",
       [&](const QString& file) { WriteModel(file, "\xCC\xF9\xCD\xBC.png"); }, model_loads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = QString::fromStdWString((dir_ / c.name).wstring());
    c.write(file);
    ASSERT_TRUE(QFile::exists(file)) << LastLog();
    c.read(file);
  }
}

}  // namespace
}  // namespace tarvel::app
