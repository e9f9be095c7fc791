// Loading a replay on the port's reading thread: what is taken over and when, the reasons,
// the progress, and loads dropped on the way.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/replay_serial_port.h"
#include "sim/report_encoder.h"
#include "support/mixed_capture.h"
#include "support/scratch_dir.h"

namespace tarvel::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWaitMs = 20'000;

Bytes ImuFrame(float yaw) {
  link::ImuReport r;
  r.yaw = yaw;
  return sim::EncodeCleanFrame(r);
}

// Attitude frames, `count` of them, as raw bytes: read in 64-byte chunks, a few MB of them
// take long enough to load that the tests can act while the reading runs.
void WriteRaw(const std::filesystem::path& path, int count) {
  Bytes block;
  for (int i = 0; i < 1000; ++i) {
    const Bytes frame = ImuFrame(static_cast<float>(i));
    block.insert(block.end(), frame.begin(), frame.end());
  }
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; i += 1000)
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
}

const std::optional<serial::LineSettings> kRawLine = serial::LineSettings::FromText("9600,n,8,1");

class ReplayLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::WriteMixedCapture(capture_, 20));
    WriteRaw(raw_, 200'000);  // 4.4 MB
    std::ofstream(text_) << "not a capture";
  }
  // Runs the event loop until `spy` has a signal (false when none came in time).
  static bool WaitFor(QSignalSpy& spy) { return !spy.isEmpty() || spy.wait(kWaitMs); }

  test_support::ScratchDir scratch_{"tarvel_replay_load_"};
  std::filesystem::path capture_ = scratch_.path() / "mixed.tcap";
  std::filesystem::path raw_ = scratch_.path() / "frames.bin";
  std::filesystem::path text_ = scratch_.path() / "notes.txt";
  std::int64_t now_ = 0;
  ReplaySerialPort replay_{[this] { return now_; }};
};

// What a loaded replay is, to compare a load with Load's.
struct Loaded {
  std::filesystem::path file;
  std::int64_t duration_ns = 0;
  std::size_t points_memory = 0;
  std::string line;
  bool open = false;
  bool operator==(const Loaded&) const = default;
};
Loaded Of(const ReplaySerialPort& r) {
  return {r.file(), r.duration_ns(), r.points_memory(), r.LineInUse().Text(), r.IsOpen()};
}

TEST_F(ReplayLoadTest, EndsAsLoadDoesWithItsReplayOrItsReason) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::optional<serial::LineSettings> raw_line;
  };
  const auto empty = scratch_.path() / "empty.bin";
  std::ofstream{empty};
  for (const Case& c : {Case{"capture", capture_, std::nullopt}, Case{"raw bytes", raw_, kRawLine},
                        Case{"no bytes", empty, kRawLine},
                        Case{"no such file", scratch_.path() / "gone.tcap", std::nullopt},
                        Case{"a folder", scratch_.path(), std::nullopt},
                        Case{"not a capture", text_, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    ReplaySerialPort sync;
    std::string sync_reason;
    const bool sync_ok = sync.Load(c.file, c.raw_line, &sync_reason);

    // Something else is playing when the load starts.
    ASSERT_TRUE(replay_.Load(raw_, kRawLine, nullptr));
    replay_.Open();
    const Loaded before = Of(replay_);
    QSignalSpy finished(&replay_, &ReplaySerialPort::loadFinished);
    QSignalSpy progress(&replay_, &ReplaySerialPort::loadProgress);
    replay_.StartLoad(c.file, c.raw_line);
    EXPECT_TRUE(replay_.loading());
    EXPECT_EQ(replay_.load_progress(), 0.0);
    ASSERT_TRUE(WaitFor(finished));
    EXPECT_FALSE(replay_.loading());
    EXPECT_EQ(replay_.load_progress(), std::nullopt);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toBool(), sync_ok);
    EXPECT_EQ(finished[0][1].toString().toStdString(), sync_ok ? "" : sync_reason);
    EXPECT_EQ(Of(replay_), sync_ok ? Of(sync) : before);  // failed: the old one plays on
    if (sync_ok && std::filesystem::file_size(c.file) > 0) {
      EXPECT_FALSE(progress.isEmpty());
    }
    for (const QList<QVariant>& told : progress)
      EXPECT_GT(told[1].toLongLong(), 0);  // a share of something
    QTest::qWait(60);  // nothing comes after the end
    EXPECT_EQ(finished.size(), 1);
  }
}

TEST_F(ReplayLoadTest, TheReplayBeforePlaysOnUntilTheNewOneIsTakenOver) {
  ASSERT_TRUE(replay_.Load(capture_, std::nullopt, nullptr));
  replay_.Open();
  qsizetype delivered = 0;
  QObject::connect(&replay_, &SerialPort::bytesReceived,
                   [&](const QByteArray& bytes) { delivered += bytes.size(); });
  QSignalSpy finished(&replay_, &ReplaySerialPort::loadFinished);
  QSignalSpy rewound(&replay_, &ReplaySerialPort::rewound);
  replay_.StartLoad(raw_, kRawLine);
  now_ += 3'000'000'000;
  replay_.Pump();  // the reading thread has nothing of the port's to disturb
  EXPECT_GT(delivered, 0);
  EXPECT_EQ(replay_.file(), capture_);
  EXPECT_EQ(rewound.size(), 0);
  ASSERT_TRUE(WaitFor(finished));
  EXPECT_EQ(replay_.file(), raw_);
  EXPECT_EQ(rewound.size(), 1);  // from its start, as Load leaves it
  EXPECT_FALSE(replay_.IsOpen());
  EXPECT_EQ(replay_.position_ns(), 0);
}

// Whatever ends a load before it is taken over, no signal comes for it and nothing of it is
// taken over, even when its reading had ended and its end was on the way.
TEST_F(ReplayLoadTest, ADroppedLoadIsNeverTakenOver) {
  struct Case {
    const char* name;
    std::function<void(ReplaySerialPort&)> drop;
    std::optional<std::filesystem::path> then;  // the replay after it, if any
    bool finishes = false;                      // a later load's end is signalled
  };
  const auto capture = capture_;
  for (const int wait_ms : {0, 20, 300}) {  // reading, or read with its end posted
    for (const Case& c :
         {Case{"CancelLoad", [](ReplaySerialPort& r) { r.CancelLoad(); }, capture},
          Case{"another StartLoad",
               [&](ReplaySerialPort& r) { r.StartLoad(capture, std::nullopt); }, capture, true},
          Case{"Load", [&](ReplaySerialPort& r) { r.Load(capture, std::nullopt, nullptr); },
               capture},
          Case{"Unload", [](ReplaySerialPort& r) { r.Unload(); }, std::nullopt}}) {
      SCOPED_TRACE(testing::Message() << c.name << " after " << wait_ms << " ms");
      ASSERT_TRUE(replay_.Load(capture_, std::nullopt, nullptr));
      QSignalSpy finished(&replay_, &ReplaySerialPort::loadFinished);
      QSignalSpy progress(&replay_, &ReplaySerialPort::loadProgress);
      replay_.StartLoad(raw_, kRawLine);
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));  // no events handled
      c.drop(replay_);
      const qsizetype told = progress.size();
      if (!c.finishes) {
        EXPECT_FALSE(replay_.loading());
        EXPECT_EQ(replay_.load_progress(), std::nullopt);
      }
      // The loads read one after another, and what a reading posts arrives in order: once a
      // load of a missing file has ended, whatever the dropped one posted has arrived.
      QSignalSpy probe(&replay_, &ReplaySerialPort::loadFinished);
      if (c.finishes) {
        ASSERT_TRUE(WaitFor(probe));
      }
      probe.clear();
      replay_.StartLoad(scratch_.path() / "missing", std::nullopt);
      ASSERT_TRUE(WaitFor(probe));
      ASSERT_EQ(finished.size(), c.finishes ? 2 : 1);
      EXPECT_EQ(finished[0][0].toBool(), c.finishes);  // the later load's, or the probe's
      if (!c.finishes) {
        EXPECT_EQ(progress.size(), told);  // nor does its progress go anywhere
      }
      EXPECT_EQ(replay_.loaded(), c.then.has_value());
      EXPECT_EQ(replay_.file(), c.then.value_or(std::filesystem::path{}));
    }
  }
}

TEST_F(ReplayLoadTest, ProgressGrowsToTheWholeAtMostTwentyTimesASecond) {
  using File = std::pair<std::filesystem::path, std::optional<serial::LineSettings>>;
  for (const auto& [file, raw_line] : {File{raw_, kRawLine}, File{capture_, std::nullopt}}) {
    SCOPED_TRACE(file.filename().string());
    QSignalSpy finished(&replay_, &ReplaySerialPort::loadFinished);
    std::vector<std::pair<qint64, qint64>> told;
    std::vector<std::optional<double>> shares;
    const auto c =
        QObject::connect(&replay_, &ReplaySerialPort::loadProgress, [&](qint64 done, qint64 total) {
          told.emplace_back(done, total);
          shares.push_back(replay_.load_progress());
        });
    QElapsedTimer clock;
    clock.start();
    replay_.StartLoad(file, raw_line);
    ASSERT_TRUE(WaitFor(finished));
    const qint64 elapsed_ms = clock.elapsed();
    QObject::disconnect(c);
    ASSERT_FALSE(told.empty());
    EXPECT_LE(static_cast<qint64>(told.size()), elapsed_ms / 50 + 2);
    double last = 0;
    for (std::size_t i = 0; i < told.size(); ++i) {
      SCOPED_TRACE(i);
      const auto [done, total] = told[i];
      ASSERT_GT(total, 0);
      const double share = static_cast<double>(done) / static_cast<double>(total);
      EXPECT_LE(share, 1.0);
      EXPECT_GE(share, last);
      EXPECT_EQ(shares[i], share);
      last = share;
    }
  }
}

TEST_F(ReplayLoadTest, APortDestroyedWhileLoadingStopsTheReading) {
  const auto big = scratch_.path() / "big.bin";
  WriteRaw(big, 1'000'000);  // 22 MB
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(ReplaySerialPort().Load(big, kRawLine, nullptr));
  const qint64 whole_ms = clock.elapsed();
  for (const int wait_ms : {0, 30}) {
    SCOPED_TRACE(wait_ms);
    auto port = std::make_unique<ReplaySerialPort>();
    port->StartLoad(big, kRawLine);
    QTest::qWait(wait_ms);
    clock.restart();
    port.reset();
    EXPECT_LT(clock.elapsed(), whole_ms / 4);  // a MiB of reading at most, not the file
    QTest::qWait(100);                         // what the reading posted went with the port
  }
}

}  // namespace
}  // namespace tarvel::platform
