#include "big3d/picture3d.h"

#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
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

}  // namespace

Picture3D::Picture3D(QWidget* parent) : QOpenGLWidget(parent) {
  setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

Picture3D::~Picture3D() {
  if (ready_ && context()) {
    makeCurrent();
    FreeGpu();
    program_.reset();
    doneCurrent();
  }
}

void Picture3D::initializeGL() {
  // Also called again with a new context if the widget is moved to another window: whatever
  // was made in the old one went with it, so the model is uploaded anew.
  gpu_.clear();
  uploaded_ = false;
  ready_ = false;
  program_.reset();
  initializeOpenGLFunctions();
  const QSurfaceFormat format = context()->format();
  if (context()->isOpenGLES() || format.version() < qMakePair(2, 1)) {
    failure_ = QStringLiteral("OpenGL %1.%2").arg(format.majorVersion()).arg(format.minorVersion());
    return;
  }
  auto program = std::make_unique<QOpenGLShaderProgram>();
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
      !program->link()) {
    failure_ = program->log();
    return;
  }
  position_at_ = program->attributeLocation("position");
  uv_at_ = program->attributeLocation("uv");
  transform_at_ = program->uniformLocation("transform");
  colour_at_ = program->uniformLocation("colour");
  textured_at_ = program->uniformLocation("textured");
  image_at_ = program->uniformLocation("image");
  program_ = std::move(program);
  ready_ = true;
}

void Picture3D::SetModel(Model model, std::vector<QImage> textures) {
  ReleaseModel();
  model_ = std::move(model);
  images_ = std::move(textures);
  images_.resize(model_.subsets.size());
}

void Picture3D::SetFrame(const std::array<float, 16>& transform, std::vector<TextLine> lines) {
  transform_ = transform;
  lines_ = std::move(lines);
}

void Picture3D::ReleaseModel() {
  if (ready_ && context() && !gpu_.empty()) {
    makeCurrent();
    FreeGpu();
    doneCurrent();
  }
  gpu_.clear();
  uploaded_ = false;
  model_ = Model{};
  images_.clear();
}

void Picture3D::FreeGpu() {
  for (GpuSubset& g : gpu_) {
    glDeleteBuffers(1, &g.vertex_buffer);
    glDeleteBuffers(1, &g.index_buffer);
    if (g.texture) glDeleteTextures(1, &g.texture);
  }
  gpu_.clear();
  uploaded_ = false;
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
      glGenTextures(1, &g.texture);
      glBindTexture(GL_TEXTURE_2D, g.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, rgba.constBits());
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    gpu_.push_back(g);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Picture3D::paintGL() {
  if (!ready_) return;
  ++frames_drawn_;
  glClearColor(0, 0, 0, 1);
  glClearDepthf(1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  {
    // A paint device of the framebuffer being drawn, not the widget: a painter on the widget
    // is redirected when the window is grabbed, and the text would end up under the picture.
    const qreal ratio = devicePixelRatioF();
    QOpenGLPaintDevice device(size() * ratio);
    device.setDevicePixelRatio(ratio);
    QPainter painter(&device);
    painter.setPen(QColor::fromRgba(kTextColour));
    painter.setFont(font());
    for (const TextLine& line : lines_)
      painter.drawText(QRect(10, line.top, width() - 10, height() - line.top),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
  }
  if (!model_.subsets.empty()) {
    if (!uploaded_) Upload();
    DrawModel();
  }
}

void Picture3D::DrawModel() {
  const qreal ratio = devicePixelRatioF();
  glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glFrontFace(kFrontFacesClockwise ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);

  program_->bind();
  glUniformMatrix4fv(transform_at_, 1, GL_FALSE, transform_.data());
  glUniform1i(image_at_, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnableVertexAttribArray(static_cast<GLuint>(position_at_));
  if (uv_at_ >= 0) glEnableVertexAttribArray(static_cast<GLuint>(uv_at_));
  constexpr GLsizei kStride = 5 * sizeof(float);
  for (std::size_t i = 0; i < gpu_.size(); ++i) {
    const GpuSubset& g = gpu_[i];
    const std::array<float, 4>& c = model_.subsets[i].diffuse;
    glUniform4f(colour_at_, c[0], c[1], c[2], c[3]);
    glUniform1i(textured_at_, g.texture ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    glVertexAttribPointer(static_cast<GLuint>(position_at_), 3, GL_FLOAT, GL_FALSE, kStride,
                          nullptr);
    if (uv_at_ >= 0)
      glVertexAttribPointer(static_cast<GLuint>(uv_at_), 2, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
    glDrawElements(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr);
  }
  glDisableVertexAttribArray(static_cast<GLuint>(position_at_));
  if (uv_at_ >= 0) glDisableVertexAttribArray(static_cast<GLuint>(uv_at_));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  program_->release();
  // Leave the state as the widget's own painting expects it.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace tarvel::big3d
