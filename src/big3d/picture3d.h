#pragma once
// Picture3D: the render surface of the 3D attitude window, on OpenGL 2.1.
//
// Contract:
//  - Ready() says whether an OpenGL 2.1 (or newer) context could be made for it and its shader
//    program built; until then, and forever if not, it draws nothing at all.
//  - SetModel hands it the model with one image per subset (a null image: no texture); the
//    buffers and textures are made on the next drawing, once per model.
//  - SetFrame gives what the next drawing shows: the transform (OpenGL form, see
//    d3d_math.h) and the text lines. Each drawing clears to black, writes the text lines, then
//    draws the model over them with depth testing, each subset in its diffuse colour or its
//    texture, unlit.
//  - ReleaseModel frees the model and everything made from it.

#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "big3d/model.h"

class QOpenGLShaderProgram;

namespace tarvel::big3d {

// One text line over the picture: its top edge (pixels from the top) and its text.
struct TextLine {
  int top = 0;
  QString text;
};

class Picture3D : public QOpenGLWidget, protected QOpenGLFunctions {
 public:
  explicit Picture3D(QWidget* parent = nullptr);
  ~Picture3D() override;

  bool Ready() const { return ready_; }
  // The reason the context could not be used, for the log ("" while none is known).
  const QString& failure() const { return failure_; }

  void SetModel(Model model, std::vector<QImage> textures);
  void SetFrame(const std::array<float, 16>& transform, std::vector<TextLine> lines);
  void ReleaseModel();
  bool HasModel() const { return !model_.subsets.empty(); }
  // Frames drawn so far (for measurements and tests).
  int frames_drawn() const { return frames_drawn_; }

  // The colour of the text lines (opaque cyan).
  static constexpr QRgb kTextColour = 0xFF00FFFF;

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  struct GpuSubset {
    unsigned vertex_buffer = 0, index_buffer = 0, texture = 0;
    int index_count = 0;
    bool has_uvs = false;
  };
  void Upload();
  void FreeGpu();
  void DrawModel();

  bool ready_ = false;
  int frames_drawn_ = 0;
  QString failure_;
  std::unique_ptr<QOpenGLShaderProgram> program_;
  int position_at_ = -1, uv_at_ = -1, transform_at_ = -1, colour_at_ = -1, textured_at_ = -1,
      image_at_ = -1;

  Model model_;
  std::vector<QImage> images_;
  std::vector<GpuSubset> gpu_;
  bool uploaded_ = false;

  std::array<float, 16> transform_{};
  std::vector<TextLine> lines_;
};

}  // namespace tarvel::big3d
