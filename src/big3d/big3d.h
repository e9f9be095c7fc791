#pragma once
// big3D, the 3D attitude window: the board's model turned by the attitude the instrument
// refresh and the log player write into the station's Big3DFields, with the angles and raw
// sensor readings as text lines over it.
//
// Contract:
//  - Making the window loads nothing. The load step (EnsureLoaded) runs once per window object,
//    on the first show or Open(): heading offset 0, the window shown, the OpenGL context
//    checked (InitD3D; without OpenGL 2.1 the help window Dialog is shown and nothing is ever
//    drawn, the station goes on), the model's reading started (StartGeometry), Timer1 at 60 ms
//    and enabled.
//  - The model is `model_file`, read with its textures on a thread of the global pool, so the
//    window and the station go on while a large model loads; until it arrives (handed back
//    through the event loop, TakeGeometry) the picture shows the text lines alone. If the file
//    cannot be read or is refused (LoadModelFile), a built-in plain board is drawn instead and
//    the message log says once, at that load, which file and why. A texture that cannot be
//    read leaves its part in its diffuse colour, and the log names it once (as the model names
//    it) with the reason. TGA and DDS textures that no image plugin reads are read by ReadTga
//    and ReadDds. Any model is centred and scaled to the unit sphere.
//  - Timer1 draws one frame per tick (Render); the window only reads the fields there.
//  - "返回" (Command1) disables Timer1, sets its interval to 50 ms and hides the window; the
//    next Open() enables it again without loading anew. "航向归零" (Command2) takes the
//    current heading as the zero of the model's heading; the heading text is not changed.
//  - The close box unloads: everything is released (Cleanup, which also drops a model still
//    being read), Timer1 back to 60 ms and off.
//    Forms then drops the window, and the next use makes and loads a new one.
//
// Controls keep their window names and are public so the tests can reach them; the handlers
// are public for the same reason and are what the signals call.

#include <QFutureWatcher>
#include <QThreadPool>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "big3d/d3d_math.h"
#include "big3d/picture3d.h"
#include "platform/timer.h"

class QPushButton;

namespace tarvel::station {
class Station;
}

namespace tarvel::big3d {

class Dialog;

class big3D : public QWidget {
  Q_OBJECT

 public:
  // `station` must outlive the window; `model_file` is the model to show.
  big3D(station::Station& station, std::filesystem::path model_file, QWidget* parent = nullptr);
  ~big3D() override;

  // What the main window's "3D显示" does: enable Timer1 (loading the window first if it is not
  // loaded), then show the window.
  void Open();

  // The load step; only the first call does anything.
  void EnsureLoaded();
  bool loaded() const { return loaded_; }

  // Checks that the render surface has an OpenGL 2.1 context; false: nothing will be drawn.
  bool InitD3D();
  // Starts reading the model file and its textures (off this thread); the model is taken when
  // the reading has ended (TakeGeometry, from the event loop).
  void StartGeometry();
  // Waits for a model being read and takes it now. Returns whether the file's model is used.
  bool FinishGeometry();
  // Both at once: reads the model and its textures and takes them before it returns.
  bool InitGeometry() {
    StartGeometry();
    return FinishGeometry();
  }
  // A model is being read.
  bool geometry_pending() const { return loader_ != nullptr; }
  // The transform and text lines of the current fields, handed to Picture1.
  void SetupMatrices();
  // One frame (nothing while there is no OpenGL context).
  void Render();
  // Releases the model, its textures and the render surface's buffers.
  void Cleanup();

  void Timer1_Tick() { Render(); }
  void Command1_Click();  // "返回"
  void Command2_Click();  // "航向归零"

  // The fourteen text lines for the current fields, top to bottom.
  std::vector<TextLine> TextLines() const;
  // The matrices SetupMatrices sets for the current fields.
  ViewMatrices Matrices() const;

  float yaw_offset = 0;          // heading shown as zero, degrees
  bool device_ready = false;     // InitD3D succeeded
  bool model_from_file = false;  // the model file is shown (not the built-in board)
  int geometry_loads = 0;        // StartGeometry calls, for the tests of load and reopen

  Picture3D* Picture1;         // the render surface
  QPushButton* Command1;       // "返回"
  QPushButton* Command2;       // "航向归零"
  platform::Timer Timer1{60};  // one frame per tick
  Dialog* help = nullptr;      // shown when OpenGL cannot be started

  // The two credit lines at tops 100 and 120.
  static const QString kCredit1;
  static const QString kCredit2;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the reading thread hands back: the model to draw (the file's, or the built-in board),
  // one image per subset (null: none), and the log lines about it.
  struct Geometry {
    ModelLoad load;
    std::vector<QImage> images;
    QStringList log;
  };
  static Geometry ReadGeometry(const std::filesystem::path& model_file);
  void TakeGeometry();
  void DropGeometry();

  QThreadPool loader_pool_;  // reads the model: one thread, ended with the window
  QFutureWatcher<Geometry>* loader_ = nullptr;
  station::Station& station_;
  std::filesystem::path model_file_;
  bool loaded_ = false;
};

// Where the model is: beside the program first, then in the installed data folder; the first
// of them when it is in neither (so the log names the place it was looked for).
std::filesystem::path ModelFile(const std::filesystem::path& program_folder,
                                const std::filesystem::path& data_folder);

// The model file's name.
inline constexpr const char* kModelFileName = "liti8.x";

}  // namespace tarvel::big3d
