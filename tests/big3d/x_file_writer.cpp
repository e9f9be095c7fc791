/*
 * Builds test fixture files. A mesh becomes DirectX .x bytes as text or as binary tokens, and
 * either form can be MSZIP-compressed; TGA and DDS texture bytes are built from RGBA pixels. Text
 * and Binary walk the mesh in the same order: vertex count, positions, faces, optional texture
 * coordinates, then the material list with per-face material indices and each material's colour
 * and optional texture name. EncodeX picks the body and prepends a 16-byte header; compressed
 * bodies go through Mszip, which is given the header size because its leading total counts the
 * header. AddXBox only appends geometry to a mesh that is encoded later.
 */
#include "big3d/x_file_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvel::test_support {
namespace {

// A non-zero lying_vertex_count replaces positions.size(), so a test can write a count that
// disagrees with the positions listed. Text and Binary both call this, so both encodings carry the
// same count.
std::uint32_t VertexCount(const XMesh& m) {
  return m.lying_vertex_count ? m.lying_vertex_count
                              : static_cast<std::uint32_t>(m.positions.size());
}

// Each list entry ends in "," except the last, which gets an extra ";". With two positions, the
// lines end ";," and then ";;". Numbers go through the stream's default formatting of six
// significant digits, so text can round values that Binary stores exactly.
std::string Text(const XMesh& m) {
  std::ostringstream out;
  out << "Mesh test_mesh {\n " << VertexCount(m) << ";\n";
  for (std::size_t i = 0; i < m.positions.size(); ++i)
    out << " " << m.positions[i][0] << ";" << m.positions[i][1] << ";" << m.positions[i][2] << ";"
        << (i + 1 == m.positions.size() ? ";" : ",") << "\n";
  out << " " << m.faces.size() << ";\n";
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    out << " " << m.faces[i].size() << ";";
    for (std::size_t k = 0; k < m.faces[i].size(); ++k)
      out << (k ? "," : "") << m.faces[i][k];
    out << ";" << (i + 1 == m.faces.size() ? ";" : ",") << "\n";
  }
  // Texture coordinates are written only when uvs is non-empty, and their count is uvs.size() as
  // it stands.
  if (!m.uvs.empty()) {
    out << " MeshTextureCoords {\n  " << m.uvs.size() << ";\n";
    for (std::size_t i = 0; i < m.uvs.size(); ++i)
      out << "  " << m.uvs[i][0] << ";" << m.uvs[i][1] << ";" << (i + 1 == m.uvs.size() ? ";" : ",")
          << "\n";
    out << " }\n";
  }
  // The material count comes first, then face_materials.size(); neither is checked against
  // faces.size().
  out << " MeshMaterialList {\n  " << m.materials.size() << ";\n  " << m.face_materials.size()
      << ";\n";
  for (std::size_t i = 0; i < m.face_materials.size(); ++i)
    out << "  " << m.face_materials[i] << (i + 1 == m.face_materials.size() ? ";" : ",") << "\n";
  for (const XMaterial& mat : m.materials) {
    out << "  Material {\n   " << mat.rgba[0] << ";" << mat.rgba[1] << ";" << mat.rgba[2] << ";"
        << mat.rgba[3] << ";;\n   1.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n";
    if (!mat.texture.empty()) out << "   TextureFilename { \"" << mat.texture << "\"; }\n";
    out << "  }\n";
  }
  out << " }\n}\n";
  return out.str();
}

// The binary encoding: little-endian 16-bit tokens, names and strings with 32-bit lengths,
// lists of 32-bit integers and of 32-bit floats.
class Tokens {
 public:
  // Put copies a value's bytes as they sit in memory, so the byte order in the output is the
  // machine's.
  void Word(std::uint16_t w) { Put(&w, 2); }
  void DWord(std::uint32_t d) { Put(&d, 4); }
  // A name is tag 1, a 32-bit length and the raw characters with no terminator; String differs
  // only in its tag and the closing word.
  void Name(const std::string& s) {
    Word(1);
    DWord(static_cast<std::uint32_t>(s.size()));
    Put(s.data(), s.size());
  }
  void String(const std::string& s) {
    Word(2);
    DWord(static_cast<std::uint32_t>(s.size()));
    Put(s.data(), s.size());
    Word(0x14);  // the string's terminating ';'
  }
  void Open() { Word(0x0a); }
  void Close() { Word(0x0b); }
  // An integer list is tag 6, its count, then four bytes per value; Floats is the same with tag 7
  // and float bits.
  void Ints(const std::vector<std::uint32_t>& v) {
    Word(6);
    DWord(static_cast<std::uint32_t>(v.size()));
    for (std::uint32_t d : v)
      DWord(d);
  }
  void Floats(const std::vector<float>& v) {
    Word(7);
    DWord(static_cast<std::uint32_t>(v.size()));
    for (float f : v)
      Put(&f, 4);
  }
  std::string bytes;

 private:
  void Put(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Counts that Text writes as separate lines are folded into integer lists here. Positions become
// one flat list of three floats each. The faces list is the face count, then each face's size and
// indices, so one quad {0,1,2,3} gives 1,4,0,1,2,3.
std::string Binary(const XMesh& m) {
  Tokens t;
  t.Name("Mesh");
  t.Open();
  t.Ints({VertexCount(m)});
  std::vector<float> xyz;
  for (const auto& p : m.positions)
    xyz.insert(xyz.end(), p.begin(), p.end());
  t.Floats(xyz);
  std::vector<std::uint32_t> faces = {static_cast<std::uint32_t>(m.faces.size())};
  for (const auto& f : m.faces) {
    faces.push_back(static_cast<std::uint32_t>(f.size()));
    faces.insert(faces.end(), f.begin(), f.end());
  }
  t.Ints(faces);
  if (!m.uvs.empty()) {
    t.Name("MeshTextureCoords");
    t.Open();
    t.Ints({static_cast<std::uint32_t>(m.uvs.size())});
    std::vector<float> uv;
    for (const auto& p : m.uvs)
      uv.insert(uv.end(), p.begin(), p.end());
    t.Floats(uv);
    t.Close();
  }
  t.Name("MeshMaterialList");
  t.Open();
  // One list holds the material count, the face count and then each face's material index.
  std::vector<std::uint32_t> list = {static_cast<std::uint32_t>(m.materials.size()),
                                     static_cast<std::uint32_t>(m.face_materials.size())};
  list.insert(list.end(), m.face_materials.begin(), m.face_materials.end());
  t.Ints(list);
  for (const XMaterial& mat : m.materials) {
    t.Name("Material");
    t.Open();
    // Eleven floats, matching Text: rgba, a power of 1, then two zero triples.
    t.Floats({mat.rgba[0], mat.rgba[1], mat.rgba[2], mat.rgba[3], 1, 0, 0, 0, 0, 0, 0});
    if (!mat.texture.empty()) {
      t.Name("TextureFilename");
      t.Open();
      t.String(mat.texture);
      t.Close();
    }
    t.Close();
  }
  // The first Close ends MeshMaterialList and the second ends Mesh, so every Open has its Close.
  t.Close();
  t.Close();
  return t.bytes;
}

// Writes the low byte first and keeps only the lowest `bytes` bytes of v, so a 2-byte field holds
// at most 65535.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// MSZIP: the whole size, then per block of at most 32 KiB its size, its compressed size
// (counting the "CK" mark) and "CK" followed by raw deflate data.
std::vector<std::uint8_t> Mszip(const std::string& body, std::size_t header_size) {
  std::vector<std::uint8_t> out;
  // The leading total counts the header too: a 16-byte header and a 100-byte body give 116.
  PutLe(out, static_cast<std::uint32_t>(body.size() + header_size), 4);
  constexpr std::size_t kBlock = 32768;
  for (std::size_t at = 0; at < body.size(); at += kBlock) {
    const std::size_t n = std::min(kBlock, body.size() - at);
    // Each block gets its own deflate stream, so no block refers back into another. The negative
    // window bits select raw deflate without a zlib header.
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
    // deflateBound's size is enough for the single Z_FINISH call to finish the whole block.
    std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(n)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
    z.avail_in = static_cast<uInt>(n);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // The block length n is at most 32768, so it fits in 16 bits. A 40000-byte body gives blocks
    // of 32768 and 7232, and an empty body gives only the leading total.
    PutLe(out, static_cast<std::uint32_t>(n), 2);
    // The stored compressed size adds 2 for the "CK" mark written next.
    PutLe(out, static_cast<std::uint32_t>(packed.size() + 2), 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace

// Only uncompressed text starts its body with a newline. Each format string is four characters, so
// the header is always 16 bytes.
std::vector<std::uint8_t> EncodeX(const XMesh& mesh, XEncoding encoding) {
  const char* format = "txt ";
  std::string body;
  switch (encoding) {
    case XEncoding::kText:
      format = "txt ";
      body = "\n" + Text(mesh);
      break;
    case XEncoding::kBinary:
      format = "bin ";
      body = Binary(mesh);
      break;
    case XEncoding::kCompressedText:
      format = "tzip";
      body = Text(mesh);
      break;
    case XEncoding::kCompressedBinary:
      format = "bzip";
      body = Binary(mesh);
      break;
  }
  const std::string header = std::string("xof 0302") + format + "0032";
  std::vector<std::uint8_t> out(header.begin(), header.end());
  if (encoding == XEncoding::kCompressedText || encoding == XEncoding::kCompressedBinary) {
    const std::vector<std::uint8_t> packed = Mszip(body, header.size());
    out.insert(out.end(), packed.begin(), packed.end());
  } else {
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

void WriteX(const std::filesystem::path& file, const XMesh& mesh, XEncoding encoding) {
  const std::vector<std::uint8_t> bytes = EncodeX(mesh, encoding);
  // Opened in binary mode so bytes are written unchanged; an existing file is truncated.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void AddXBox(XMesh& mesh, std::array<float, 3> lo, std::array<float, 3> hi,
             std::uint32_t material) {
  // Indices are offset by the positions already present, so several boxes can share one mesh.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  // Corner i takes hi on each axis whose bit is set in i: i = 5 gives (hi x, lo y, hi z).
  for (int i = 0; i < 8; ++i)
    mesh.positions.push_back(
        {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
  // Quad {0,2,3,1} uses only corners with bit 2 clear, so it lies in the z = lo plane.
  static constexpr std::uint32_t kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                                 {1, 3, 7, 5}, {2, 6, 7, 3}, {0, 1, 5, 4}};
  for (const auto& q : kQuads) {
    mesh.faces.push_back({base + q[0], base + q[1], base + q[2], base + q[3]});
    // One material per quad keeps face_materials one per face.
    mesh.face_materials.push_back(material);
  }
}

std::vector<std::uint8_t> EncodeTga(int width, int height, const std::vector<std::uint8_t>& rgba,
                                    bool runs, bool from_top) {
  std::vector<std::uint8_t> out(18, 0);
  out[2] = runs ? 10 : 2;
  out[12] = static_cast<std::uint8_t>(width);
  out[13] = static_cast<std::uint8_t>(width >> 8);
  out[14] = static_cast<std::uint8_t>(height);
  out[15] = static_cast<std::uint8_t>(height >> 8);
  out[16] = 32;
  out[17] = from_top ? 0x28 : 0x08;
  for (int r = 0; r < height; ++r) {
    // Rows stored from the bottom start at rgba's last row: with height 4, r = 0 reads y = 3.
    const int y = from_top ? r : height - 1 - r;
    const auto pixel = [&](int x) { return &rgba[static_cast<std::size_t>(y * width + x) * 4]; };
    for (int x = 0; x < width;) {
      // Runs of equal pixels in a row as repeated packets, other pixels one raw packet each.
      int n = 1;
      // A run grows while the next pixel's four bytes match, stopping at 128 pixels or the row's
      // end, so runs never cross rows.
      while (runs && x + n < width && n < 128 && std::equal(pixel(x), pixel(x) + 4, pixel(x + n)))
        ++n;
      // Three equal pixels give the packet byte 0x82 followed by one pixel; a lone pixel gives 0.
      // Without runs, no packet bytes are written.
      if (runs) out.push_back(static_cast<std::uint8_t>(n > 1 ? 0x80 | (n - 1) : 0));
      const std::uint8_t* p = pixel(x);
      // Pixels are stored blue, green, red, alpha.
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
      x += n;
    }
  }
  return out;
}

namespace {

void Add32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

std::uint16_t Rgb565(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
}

}  // namespace

std::vector<std::uint8_t> EncodeDds(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  for (std::uint32_t v : {124u, 0x21007u, std::uint32_t(height), std::uint32_t(width), 0u, 0u, 2u})
    Add32(out, v);
  out.resize(76, 0);
  for (std::uint32_t v : {32u, 4u})  // pixel format: FourCC
    Add32(out, v);
  out.insert(out.end(), {'D', 'X', 'T', '1'});
  for (std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 0x401008u, 0u, 0u, 0u, 0u})
    Add32(out, v);
  // One 8-byte block is written for each 4 by 4 tile, rows of tiles from the top.
  for (int by = 0; by < height; by += 4)
    for (int bx = 0; bx < width; bx += 4) {
      // The block's first colour and the first that differs from it, in four-colour order
      // (the larger first) so that neither index means transparent.
      std::uint16_t c[2] = {0, 0};
      bool second = false;
      std::uint16_t pixel[16] = {};
      for (int i = 0; i < 16; ++i) {
        // Positions past the edge are clamped to the last column or row. With width 2, x = min(bx
        // + 3, 1) = 1.
        const int x = std::min(bx + i % 4, width - 1), y = std::min(by + i / 4, height - 1);
        // Rgb565 keeps the top 5, 6 and 5 bits of red, green and blue, so (255, 0, 0) becomes
        // 0xF800.
        pixel[i] = Rgb565(&rgba[static_cast<std::size_t>(y * width + x) * 4]);
        if (i == 0) c[0] = c[1] = pixel[i];
        if (!second && pixel[i] != c[0]) c[1] = pixel[i], second = true;
      }
      if (c[0] < c[1]) std::swap(c[0], c[1]);
      std::uint32_t indices = 0;
      for (int i = 0; i < 16; ++i)
        indices |= std::uint32_t(pixel[i] == c[0] ? 0 : 1) << (2 * i);
      out.insert(out.end(), {std::uint8_t(c[0]), std::uint8_t(c[0] >> 8), std::uint8_t(c[1]),
                             std::uint8_t(c[1] >> 8)});
      Add32(out, indices);
    }
  // The next level: one block of green.
  out.insert(out.end(), {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
  return out;
}

}  // namespace tarvel::test_support
