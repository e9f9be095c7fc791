/*
 * Picture3D is a QWindow that draws the model and lines of text through its own OpenGL context.
 * Initialize creates the context and shader program once and sets ready_, and every GL path goes
 * through MakeCurrent, which fails until then. SetModel and SetFrame only store data. The model's
 * buffers and textures are built by Upload on the first Draw after a model change and are deleted
 * by FreeGpu. Draw runs from Present on expose and update requests, and from grabFramebuffer: it
 * clears the picture, lays each text line on it as a textured quad, then draws the subsets with
 * depth test and back-face culling.
 */
#include "big3d/picture3d.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include "big3d/d3d_math.h"

namespace tarvel::big3d {
namespace {

constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec2 uv;
uniform mat4 transform;
varying vec2 v_uv;
void main() {
  v_uv = uv;
  gl_Position = transform * vec4(position, 1.0);
}
)";

// No lighting: a subset shows its diffuse colour, or its texture as it is.
constexpr const char* kFragmentShader = R"(#version 120
uniform vec4 colour;
uniform bool textured;
uniform sampler2D image;
varying vec2 v_uv;
void main() {
  gl_FragColor = textured ? texture2D(image, v_uv) : colour;
}
)";

constexpr int kTextLeft = 10;  // left edge of the text lines, pixels
constexpr int kTextPad = 3;    // pixels kept above and below each text line's font height
constexpr GLsizei kStride = 5 * sizeof(float);  // x, y, z, u, v per vertex

}  // namespace

Picture3D::Picture3D() {
  setSurfaceType(QSurface::OpenGLSurface);
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  // The model pass depth-tests, so the surface needs a depth buffer.
  format.setDepthBufferSize(24);
  setFormat(format);
}

// The GL objects can only be deleted with this window's context current; if it cannot be made
// current, nothing is freed.
Picture3D::~Picture3D() {
  if (MakeCurrent()) {
    FreeGpu();
    program_.reset();
    context_->doneCurrent();
  }
}

bool Picture3D::MakeCurrent() {
  // ready_ is false until Initialize succeeds, so the short-circuit never touches a null context_;
  // handle() is null until create().
  return ready_ && handle() && context_->makeCurrent(this);
}

bool Picture3D::Initialize() {
  // Only the first call tries: later calls return its outcome, so a failed start stays failed.
  if (context_) return ready_;
  create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(requestedFormat());
  if (!context_->create() || !context_->makeCurrent(this)) return false;
  initializeOpenGLFunctions();
  const QSurfaceFormat format = context_->format();
  // The shaders are GLSL 1.20, which needs desktop OpenGL 2.1; failure_ keeps the version actually
  // obtained.
  if (context_->isOpenGLES() || format.version() < qMakePair(2, 1)) {
    failure_ = QStringLiteral("OpenGL %1.%2").arg(format.majorVersion()).arg(format.minorVersion());
    return false;
  }
  auto program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
      !program->link()) {
    failure_ = program->log();
    return false;
  }
  position_at_ = program->attributeLocation("position");
  uv_at_ = program->attributeLocation("uv");
  transform_at_ = program->uniformLocation("transform");
  colour_at_ = program->uniformLocation("colour");
  textured_at_ = program->uniformLocation("textured");
  image_at_ = program->uniformLocation("image");
  program_ = std::move(program);
  ready_ = true;
  return true;
}

bool Picture3D::event(QEvent* event) {
  // An update request repaints; every other event goes to QWindow.
  if (event->type() != QEvent::UpdateRequest) return QWindow::event(event);
  Present();
  return true;
}

void Picture3D::exposeEvent(QExposeEvent*) {
  Present();
}

void Picture3D::Present() {
  if (!isExposed() || !MakeCurrent()) return;
  Draw();
  context_->swapBuffers(this);
}

QImage Picture3D::grabFramebuffer() {
  if (!MakeCurrent()) return {};
  Draw();
  // Reads back in device pixels, without swapping, so the picture on screen is unchanged.
  const QSize pixels = size() * devicePixelRatio();
  QImage image(pixels, QImage::Format_RGBA8888);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  return image.mirrored();  // OpenGL's rows run bottom up
}

void Picture3D::SetModel(Model model, std::vector<QImage> textures) {
  ReleaseModel();
  model_ = std::move(model);
  images_ = std::move(textures);
  // Images pair with subsets by position; a subset without a matching image gets a null QImage and
  // stays untextured, and Upload can index images_ for every subset.
  images_.resize(model_.subsets.size());
}

void Picture3D::SetFrame(const std::array<float, 16>& transform, std::vector<TextLine> lines) {
  transform_ = transform;
  lines_ = std::move(lines);
}

void Picture3D::ReleaseModel() {
  // The GL objects are deleted only if the context can be made current. uploaded_ goes false so
  // the next Draw uploads the new model.
  if (MakeCurrent()) FreeGpu();
  gpu_.clear();
  uploaded_ = false;
  model_ = Model{};
  images_.clear();
}

void Picture3D::FreeGpu() {
  // Also deletes the text line textures, so it too needs the context current.
  FreeLineImages(0);
  for (GpuSubset& g : gpu_) {
    glDeleteBuffers(1, &g.vertex_buffer);
    glDeleteBuffers(1, &g.index_buffer);
    if (g.texture) glDeleteTextures(1, &g.texture);
  }
  gpu_.clear();
  uploaded_ = false;
}

// Leaves the new texture bound, which LoadTexture relies on.
unsigned Picture3D::MakeTexture(int filter, int wrap) {
  unsigned texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return texture;
}

void Picture3D::LoadTexture(const QImage& image) {
  // Uploads into the currently bound texture; the image must be 4 bytes a pixel so its rows carry
  // no padding beyond the 4-byte alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.constBits());
}

void Picture3D::Upload() {
  uploaded_ = true;
  for (std::size_t i = 0; i < model_.subsets.size(); ++i) {
    const Subset& s = model_.subsets[i];
    GpuSubset g;
    // Interleaved x, y, z, u, v: one buffer per subset, drawn with one call.
    g.has_uvs = !images_[i].isNull() && s.uvs.size() / 2 == s.VertexCount();
    std::vector<float> vertices;
    vertices.reserve(s.VertexCount() * 5);
    for (std::size_t v = 0; v < s.VertexCount(); ++v) {
      vertices.insert(vertices.end(),
                      {s.positions[3 * v], s.positions[3 * v + 1], s.positions[3 * v + 2]});
      if (g.has_uvs)
        vertices.insert(vertices.end(), {s.uvs[2 * v], s.uvs[2 * v + 1]});
      else
        vertices.insert(vertices.end(), {0.0f, 0.0f});
    }
    glGenBuffers(1, &g.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(s.indices.size() * sizeof(std::uint32_t)),
                 s.indices.data(), GL_STATIC_DRAW);
    g.index_count = static_cast<int>(s.indices.size());
    if (g.has_uvs) {
      // Row 0 of the image is texture coordinate v = 0, the top, as in the model file.
      const QImage rgba = images_[i].convertToFormat(QImage::Format_RGBA8888);
      // Only level 0 is loaded, hence linear filtering without mipmaps; REPEAT tiles coordinates
      // outside 0..1.
      g.texture = MakeTexture(GL_LINEAR, GL_REPEAT);
      LoadTexture(rgba);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    gpu_.push_back(g);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Picture3D::Draw() {
  ++frames_drawn_;
  const qreal ratio = devicePixelRatio();
  // Qt's default framebuffer object need not be 0.
  glBindFramebuffer(GL_FRAMEBUFFER, context_->defaultFramebufferObject());
  // width() and height() are logical pixels, so the viewport is scaled to device pixels.
  glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
  glClearColor(0, 0, 0, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  program_->bind();
  // The sampler reads texture unit 0, the only unit used.
  glUniform1i(image_at_, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnableVertexAttribArray(static_cast<GLuint>(position_at_));
  glEnableVertexAttribArray(static_cast<GLuint>(uv_at_));
  // The text is drawn first without depth test or depth writes, so the model, drawn after it,
  // covers text wherever they overlap.
  DrawText();
  if (!model_.subsets.empty()) {
    // Uploading here, with the context current, lets SetModel run when no context can be made
    // current.
    if (!uploaded_) Upload();
    DrawModel();
  }
  glDisableVertexAttribArray(static_cast<GLuint>(position_at_));
  glDisableVertexAttribArray(static_cast<GLuint>(uv_at_));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  program_->release();
}

void Picture3D::PaintLine(const TextLine& line, LineImage& image) {
  // A line's label, up to its last character beyond Latin-1, is drawn once and kept: shaping
  // Chinese text through the fallback fonts is the dear part, and only the value after it
  // changes from frame to frame.
  image.shown = line;
  const QFontMetrics metrics{QFont()};
  const qreal ratio = devicePixelRatio();
  const QColor colour = QColor::fromRgba(kTextColour);
  // Room above and below the font's own line for taller glyphs of a fallback font.
  const int height = metrics.height() + 2 * kTextPad, baseline = kTextPad + metrics.ascent();
  // Walks back over trailing characters below U+0100: for "俯仰 12.5°" the label is "俯仰" and the
  // value is " 12.5°", since ° is U+00B0.
  qsizetype split = line.text.size();
  while (split > 0 && line.text[split - 1].unicode() < 0x100)
    --split;
  // The label image is repainted only when the label text or the screen's pixel ratio changes.
  if (image.label != line.text.first(split) || image.label_image.devicePixelRatio() != ratio) {
    image.label = line.text.first(split);
    image.label_width = metrics.horizontalAdvance(image.label);
    image.label_image =
        QImage(QSize(image.label_width + 4, height) * ratio, QImage::Format_RGBX8888);
    image.label_image.setDevicePixelRatio(ratio);
    // The black background matches the clear colour, since the shader writes texture colours as
    // they are.
    image.label_image.fill(Qt::black);
    QPainter painter(&image.label_image);
    painter.setPen(colour);
    painter.drawText(QPointF(0, baseline), image.label);
  }
  const QString value = line.text.sliced(split);
  // The whole line image is rebuilt on every call, with the cached label copied in and the value
  // drawn after it.
  image.size = QSize(image.label_width + metrics.horizontalAdvance(value) + 4, height);
  QImage pixels(image.size * ratio, QImage::Format_RGBX8888);
  pixels.setDevicePixelRatio(ratio);
  pixels.fill(Qt::black);
  {
    QPainter painter(&pixels);
    painter.setPen(colour);
    painter.drawImage(0, 0, image.label_image);
    painter.drawText(QPointF(image.label_width, baseline), value);
  }
  // An existing texture must be bound before LoadTexture replaces its pixels; MakeTexture binds
  // the new one itself.
  if (image.texture)
    glBindTexture(GL_TEXTURE_2D, image.texture);
  else
    image.texture = MakeTexture(GL_NEAREST, GL_CLAMP_TO_EDGE);
  LoadTexture(pixels);
}

void Picture3D::DrawText() {
  // Each line is drawn on black by the raster painter into an image of its own, made anew only
  // when its text changes, and handed to OpenGL as a texture: on a software renderer far
  // cheaper than OpenGL's own text. The images go pixel for pixel over the cleared picture.
  if (line_images_.size() > lines_.size()) FreeLineImages(lines_.size());
  line_images_.resize(lines_.size());
  static constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUniformMatrix4fv(transform_at_, 1, GL_FALSE, kIdentity.data());
  glUniform1i(textured_at_, 1);
  // With no array buffer bound, the attribute pointers below read the quad from client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const float w = float(width()), h = float(height());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    LineImage& image = line_images_[i];
    if (!image.texture || image.shown != lines_[i]) PaintLine(lines_[i], image);
    // Converts logical pixels to clip space: x = 2px/w - 1 and y = 1 - 2py/h, so with w = 400 the
    // left edge is 20/400 - 1 = -0.95. The top sits kTextPad above line.top so the font's own line
    // starts there.
    const float left = 2 * kTextLeft / w - 1, top = 1 - 2 * float(lines_[i].top - kTextPad) / h;
    const float right = left + 2 * float(image.size.width()) / w;
    const float bottom = top - 2 * float(image.size.height()) / h;
    // Corners in strip order top-left, top-right, bottom-left, bottom-right; v = 0 at the top
    // matches image row 0, the first row uploaded.
    const float quad[] = {left, top,    0, 0, 0, right, top,    0, 1, 0,
                          left, bottom, 0, 0, 1, right, bottom, 0, 1, 1};
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glVertexAttribPointer(static_cast<GLuint>(position_at_), 3, GL_FLOAT, GL_FALSE, kStride, quad);
    glVertexAttribPointer(static_cast<GLuint>(uv_at_), 2, GL_FLOAT, GL_FALSE, kStride, quad + 3);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
}

// Deletes the textures of every line image from index keep onward and shrinks the list to keep
// entries.
void Picture3D::FreeLineImages(std::size_t keep) {
  for (std::size_t i = keep; i < line_images_.size(); ++i)
    if (line_images_[i].texture) glDeleteTextures(1, &line_images_[i].texture);
  line_images_.resize(keep);
}

void Picture3D::DrawModel() {
  glEnable(GL_DEPTH_TEST);
  // LEQUAL lets a fragment at equal depth still draw.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // kFrontFacesClockwise sets which winding counts as front; back faces are culled.
  glFrontFace(kFrontFacesClockwise ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);
  glUniformMatrix4fv(transform_at_, 1, GL_FALSE, transform_.data());
  for (std::size_t i = 0; i < gpu_.size(); ++i) {
    const GpuSubset& g = gpu_[i];
    const std::array<float, 4>& c = model_.subsets[i].diffuse;
    glUniform4f(colour_at_, c[0], c[1], c[2], c[3]);
    // An untextured subset shows its diffuse colour; binding texture 0 then unbinds any texture.
    glUniform1i(textured_at_, g.texture ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    glVertexAttribPointer(static_cast<GLuint>(position_at_), 3, GL_FLOAT, GL_FALSE, kStride,
                          nullptr);
    glVertexAttribPointer(static_cast<GLuint>(uv_at_), 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
    // Indices are 32-bit, as stored in Subset.
    glDrawElements(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr);
  }
}

}  // namespace tarvel::big3d
