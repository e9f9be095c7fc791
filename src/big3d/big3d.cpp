#include "big3d/big3d.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QPromise>
#include <QPushButton>
#include <QShowEvent>
#include <QThreadPool>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "big3d/dds.h"
#include "big3d/dialog.h"
#include "big3d/tga.h"
#include "fileio/file_io.h"
#include "format/system_error.h"
#include "station/station.h"
#include "widgets/placement.h"
#include "widgets/show_window.h"

namespace tarvel::big3d {
namespace {

constexpr int kLoadInterval = 60;    // ms between frames after a load
constexpr int kReturnInterval = 50;  // ms between frames after "返回" and reopening

QString PathText(const std::filesystem::path& p) {
  return QString::fromStdU16String(p.u16string());
}

// Why the file cannot be read, in the user's words: the system's reason when it refuses to open
// the file now.
QString ReadFailure(const std::filesystem::path& file) {
  std::error_code why;
  if (std::FILE* in = fileio::OpenForReading(file, nullptr, &why)) {
    std::fclose(in);
    return QStringLiteral("读取文件失败");
  }
  return QString::fromStdString(format::SystemErrorText(why));
}

// Why Qt's image reader read no image, in the user's words (its own text is English).
QString ReaderFailure(const QImageReader& reader, const std::filesystem::path& file) {
  switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError: return ReadFailure(file);
    case QImageReader::UnsupportedFormatError: return QStringLiteral("不支持这种图片格式");
    case QImageReader::InvalidDataError: return QStringLiteral("图片数据无效或已损坏");
    case QImageReader::UnknownError: break;
  }
  return QStringLiteral("无法读取图片");
}

// The whole file, or empty and why not.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, QString* why) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > std::uintmax_t{1} << 30) {
    *why = QStringLiteral("文件过大");
    return std::nullopt;
  }
  std::FILE* in = fileio::OpenForReading(file, nullptr, &error);
  if (!in) {
    *why = QString::fromStdString(format::SystemErrorText(error));
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 65536> block;
  errno = 0;
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;)
    bytes.append(block.data(), got);
  const bool failed = std::ferror(in) != 0;
  const int read_error = errno != 0 ? errno : EIO;
  std::fclose(in);
  if (failed) {
    *why = QString::fromStdString(format::SystemErrorText(read_error));
    return std::nullopt;
  }
  return bytes;
}

// A texture file as an image, or a null image and why not. Qt reads what its plugins know;
// TGA and DDS files, which none of them here reads, are read by ReadTga and ReadDds unless a
// plugin does.
QImage ReadTexture(const std::filesystem::path& file, QString* why) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    *why = QStringLiteral("找不到文件");
    return {};
  }
  const QString extension = QString::fromStdU16String(file.extension().u16string()).toLower();
  using Reader = std::optional<TgaImage> (*)(std::span<const std::uint8_t>, std::string*);
  const Reader own = extension == QStringLiteral(".tga")   ? &ReadTga
                     : extension == QStringLiteral(".dds") ? &ReadDds
                                                           : nullptr;
  QImageReader reader(PathText(file));
  if (own) {
    // Never guessed from the content: a TGA file has no mark of its own, and a plugin could
    // take one for an image of its kind.
    reader.setFormat(extension.mid(1).toLatin1());
    reader.setAutoDetectImageFormat(false);
  }
  QImage image = reader.read();
  if (!image.isNull()) return image;
  if (!own) {
    *why = ReaderFailure(reader, file);
    return image;
  }
  const std::optional<std::string> bytes = ReadWhole(file, why);
  if (!bytes) return {};
  std::string refused;
  const std::optional<TgaImage> read =
      own({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, &refused);
  if (!read) {
    *why = QString::fromStdString(refused);
    return {};
  }
  image = QImage(read->width, read->height, QImage::Format_RGBA8888);
  if (image.isNull()) {
    *why = QStringLiteral("内存不足");
    return {};
  }
  const std::size_t row = static_cast<std::size_t>(read->width) * 4;
  for (int y = 0; y < read->height; ++y)
    std::copy_n(&read->rgba[row * static_cast<std::size_t>(y)], row, image.scanLine(y));
  return image;
}

}  // namespace

const QString big3D::kCredit1 = QStringLiteral("Tarvel AHRS 上位机  三维姿态显示");
const QString big3D::kCredit2 = QStringLiteral("模型：Tarvel AHRS 姿态板，箭头指向板子的 X 轴");

big3D::big3D(station::Station& station, std::filesystem::path model_file, QWidget* parent)
    : QWidget(parent), station_(station), model_file_(std::move(model_file)) {
  setWindowTitle(QStringLiteral("3D 显示当前姿态- Tarvel AHRS上位机"));
  setFixedSize(827, 619);
  Picture1 = new Picture3D;  // owned by its container
  widgets::Place(QWidget::createWindowContainer(Picture1, this), 0, 0, 821, 601);
  Command1 = widgets::Place(new QPushButton(QStringLiteral("返回"), this), 728, 16, 81, 33);
  Command2 = widgets::Place(new QPushButton(QStringLiteral("航向归零"), this), 728, 56, 81, 33);
  // The buttons lie over the picture, a native window: they need windows of their own above it.
  for (QPushButton* button : {Command1, Command2}) {
    button->setAttribute(Qt::WA_NativeWindow);
    button->raise();
  }
  Command2->setToolTip(
      QStringLiteral("将当然航向设置成偏置，当你的显示器不是向北的时候可以使用它来纠正"));
  connect(Command1, &QPushButton::clicked, this, &big3D::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &big3D::Command2_Click);
  connect(&Timer1, &platform::Timer::tick, this, &big3D::Timer1_Tick);
}

big3D::~big3D() {
  Cleanup();
  loader_pool_.waitForDone();
}

void big3D::Open() {
  EnsureLoaded();
  Timer1.SetEnabled(true);
  widgets::ShowWindow(*this);
}

void big3D::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  EnsureLoaded();
}

void big3D::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  yaw_offset = 0;
  show();
  if (!InitD3D()) {
    if (!help) help = new Dialog(this);
    widgets::ShowWindow(*help);
    QString line = QStringLiteral("3D显示：无法启动 OpenGL 2.1，不能绘制模型");
    if (!Picture1->failure().isEmpty())
      line += QStringLiteral("（") + Picture1->failure() + QStringLiteral("）");
    station_.log.Post(line);
  }
  StartGeometry();
  Timer1.SetInterval(kLoadInterval);
  Timer1.SetEnabled(true);
}

bool big3D::InitD3D() {
  device_ready = Picture1->Initialize();
  return device_ready;
}

big3D::Geometry big3D::ReadGeometry(const std::filesystem::path& model_file) {
  Geometry g;
  try {
    g.load = LoadModelFile(model_file);
  } catch (const std::exception&) {  // memory the importer could not have
    g.load = {};
    g.load.error = "读取时出错（内存不足）";
  }
  if (!g.load.ok) {
    g.log << QStringLiteral("3D显示：无法载入 ") + PathText(model_file) + QStringLiteral("（") +
                 QString::fromStdString(g.load.error) +
                 QStringLiteral("），改为显示内置的电路板模型");
    g.load.model = BuiltInBoard();
  }
  // Each texture is read once however many parts use it, and a failure is told once.
  std::map<std::string, QImage> read;
  for (const Subset& s : g.load.model.subsets) {
    g.images.emplace_back();
    if (s.texture.empty()) continue;
    auto [it, first] = read.try_emplace(s.texture);
    if (first) {
      QString why;
      it->second = ReadTexture(TexturePath(model_file, s.texture), &why);
      if (it->second.isNull())
        g.log << QStringLiteral("3D显示：无法载入贴图 ") + QString::fromStdString(s.texture) +
                     QStringLiteral("（") + why + QStringLiteral("），这部分不带贴图显示");
    }
    g.images.back() = it->second;
  }
  FitToUnitSphere(g.load.model);
  return g;
}

void big3D::StartGeometry() {
  ++geometry_loads;
  DropGeometry();
  auto promise = std::make_shared<QPromise<Geometry>>();
  loader_ = new QFutureWatcher<Geometry>(this);
  connect(loader_, &QFutureWatcherBase::finished, this, &big3D::TakeGeometry);
  loader_->setFuture(promise->future());
  promise->start();
  // The window's own pool, which the window waits for when it goes: no reading outlives it,
  // and no thread is left for the end of the process to wait for (on Windows that wait comes
  // while the system holds its loader lock, which the thread needs to end).
  loader_pool_.setMaxThreadCount(1);
  loader_pool_.start([promise, file = model_file_] {
    promise->addResult(ReadGeometry(file));
    promise->finish();
  });
}

bool big3D::FinishGeometry() {
  if (loader_) {
    loader_->waitForFinished();
    TakeGeometry();
  }
  return model_from_file;
}

void big3D::TakeGeometry() {
  if (!loader_) return;
  QFutureWatcher<Geometry>* loader = std::exchange(loader_, nullptr);
  loader->disconnect(this);
  Geometry g = loader->future().takeResult();
  loader->deleteLater();
  model_from_file = g.load.ok;
  for (const QString& line : g.log)
    station_.log.Post(line);
  Picture1->SetModel(std::move(g.load.model), std::move(g.images));
}

void big3D::DropGeometry() {
  if (!loader_) return;
  loader_->disconnect(this);
  loader_->deleteLater();
  loader_ = nullptr;
}

ViewMatrices big3D::Matrices() const {
  const station::Big3DFields& f = station_.big3D;
  return AttitudeMatrices(f.Yaw, f.Pitch, f.Roll, yaw_offset);
}

std::vector<TextLine> big3D::TextLines() const {
  const station::Big3DFields& f = station_.big3D;
  return {
      {20, QStringLiteral("横滚 = ") + f.str_roll},
      {40, QStringLiteral("俯仰 = ") + f.str_pitch},
      {60, QStringLiteral("航向 = ") + f.str_yaw},
      {100, kCredit1},
      {120, kCredit2},
      {300, QStringLiteral("X角速率 = ") + f.str_Xjiaosulv},
      {320, QStringLiteral("Y角速率 = ") + f.str_Yjiaosulv},
      {340, QStringLiteral("Z角速率 = ") + f.str_Zjiaosulv},
      {380, QStringLiteral("X加速度 = ") + f.str_Xjiasudu},
      {400, QStringLiteral("Y加速度 = ") + f.str_Yjiasudu},
      {420, QStringLiteral("Z加速度 = ") + f.str_Zjiasudu},
      {460, QStringLiteral("X磁场 = ") + f.str_Xcichang},
      {480, QStringLiteral("Y磁场 = ") + f.str_Ycichang},
      {500, QStringLiteral("Z磁场 = ") + f.str_Zcichang},
  };
}

void big3D::SetupMatrices() {
  const ViewMatrices m = Matrices();
  Picture1->SetFrame(ToOpenGL(m.world * m.view * m.projection), TextLines());
}

void big3D::Render() {
  if (!device_ready) return;
  SetupMatrices();
  Picture1->update();
}

void big3D::Cleanup() {
  DropGeometry();
  Picture1->ReleaseModel();
  device_ready = false;
}

void big3D::Command1_Click() {
  Timer1.SetInterval(kReturnInterval);
  Timer1.SetEnabled(false);
  hide();
}

void big3D::Command2_Click() {
  yaw_offset = station_.big3D.Yaw;
}

void big3D::closeEvent(QCloseEvent* event) {
  Cleanup();
  Timer1.SetInterval(kLoadInterval);
  Timer1.SetEnabled(false);
  QWidget::closeEvent(event);
}

std::filesystem::path ModelFile(const std::filesystem::path& program_folder,
                                const std::filesystem::path& data_folder) {
  std::error_code error;
  for (const auto& folder : {program_folder, data_folder}) {
    const std::filesystem::path file = folder / kModelFileName;
    if (!folder.empty() && std::filesystem::is_regular_file(file, error)) return file;
  }
  return program_folder / kModelFileName;
}

}  // namespace tarvel::big3d
