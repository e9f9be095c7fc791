#pragma once
// Picture3D: the render surface of the 3D attitude window, a native window of its own on
// OpenGL 2.1, shown inside the 3D window through a window container.
//
// It draws straight to its window rather than through a widget's framebuffer: the composition
// of an OpenGL widget into the window costs several times the drawing itself on a software
// renderer (docs/performance.md).
//
// Contract:
//  - Initialize() makes the OpenGL 2.1 (or newer) context and the shader program, once; it
//    needs the window created (the window shown). Ready() says whether that succeeded; until
//    then, and forever if not, it draws nothing at all.
//  - SetModel hands it the model with one image per subset (a null image: no texture); the
//    buffers and textures are made on the next drawing, once per model.
//  - SetFrame gives what the next drawing shows: the transform (OpenGL form, see
//    d3d_math.h) and the text lines (in the application's font). Each drawing clears to black,
//    writes the text lines, then draws the model over them with depth testing, each subset in its
//    diffuse colour or its texture, unlit.
//  - update() asks for one drawing to the screen, made when the window next can show it.
//    grabFramebuffer() draws the frame now and returns the picture.
//  - ReleaseModel frees the model and everything made from it.

#include <QImage>
#include <QOpenGLFunctions>
#include <QString>
#include <QWindow>
#include <array>
#include <memory>
#include <vector>

#include "big3d/model.h"

class QOpenGLContext;
class QOpenGLShaderProgram;

namespace tarvel::big3d {

// One text line over the picture: its top edge (pixels from the top) and its text.
struct TextLine {
  int top = 0;
  QString text;
  bool operator==(const TextLine&) const = default;
};

class Picture3D : public QWindow, protected QOpenGLFunctions {
 public:
  Picture3D();
  ~Picture3D() override;

  bool Initialize();
  bool Ready() const { return ready_; }
  // The reason the context could not be used, for the log ("" while none is known).
  const QString& failure() const { return failure_; }

  void SetModel(Model model, std::vector<QImage> textures);
  void SetFrame(const std::array<float, 16>& transform, std::vector<TextLine> lines);
  void ReleaseModel();
  bool HasModel() const { return !model_.subsets.empty(); }
  // Whether subset `i` of the model has a texture image.
  bool HasTexture(std::size_t i) const { return i < images_.size() && !images_[i].isNull(); }

  void update() { requestUpdate(); }
  QImage grabFramebuffer();
  // Frames drawn so far (for measurements and tests).
  int frames_drawn() const { return frames_drawn_; }

  // The colour of the text lines (opaque cyan).
  static constexpr QRgb kTextColour = 0xFF00FFFF;

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;

 private:
  // What each text line shows on screen: its texture, made from its text.
  struct LineImage {
    TextLine shown;  // the line the texture holds
    QSize size;      // the texture's size in the picture, pixels
    unsigned texture = 0;
    QString label;  // the line's text up to its last character beyond Latin-1
    int label_width = 0;
    QImage label_image;  // the label drawn, kept while the label stays
  };
  struct GpuSubset {
    unsigned vertex_buffer = 0, index_buffer = 0, texture = 0;
    int index_count = 0;
    bool has_uvs = false;
  };
  // Makes the context current on this window; false when there is nothing to draw with.
  bool MakeCurrent();
  // Draws the frame into the back buffer (the context current).
  void Draw();
  // Draws and shows the frame, when the window is on screen.
  void Present();
  void Upload();
  // A new texture, bound, with `filter` both ways and `wrap` on both axes.
  unsigned MakeTexture(int filter, int wrap);
  // Loads an 8-bit RGBA (or RGBX) image into the bound texture.
  void LoadTexture(const QImage& image);
  // Frees the model's buffers and textures and the text lines' textures.
  void FreeGpu();
  // Draws the text lines, making the texture of each line that changed.
  void DrawText();
  void PaintLine(const TextLine& line, LineImage& image);
  // Frees the line textures from `keep` on.
  void FreeLineImages(std::size_t keep);
  void DrawModel();

  std::unique_ptr<QOpenGLContext> context_;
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
  std::vector<LineImage> line_images_;
};

}  // namespace tarvel::big3d
