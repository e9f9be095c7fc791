/*
 * Checks a DirectX .x model before it goes to the importer, so that declared counts of vertices,
 * faces, corners, normals, coordinates, colours, materials, indices, weights and keys fit in the
 * bytes after them, and so that frame nesting and face corners stay within limits. CheckXCounts
 * normalises the encoding, reads the 16-byte header, inflates a compressed body through Inflate,
 * and runs Walk over the body. Walk is a recursive-descent reader; all its methods share one read
 * position p_ and, in binary files, the numbers left in the current list. Each object method
 * consumes its own braces. A GrammarEnds exception ends the walk with an empty answer; a Refused
 * exception returns its reason.
 */
#include "big3d/x_counts.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace tarvel::big3d {
namespace {

// The walk ends early in two ways: the file breaks the grammar (the importer fails there too,
// having read no count the walk has not checked), or it is refused.
struct GrammarEnds {};
// A refusal carries its reason, which CheckXCounts returns as its result.
struct Refused {
  std::string why;
};

constexpr std::uint32_t kMszipBlock = 32786;  // what the importer sets aside per block
constexpr std::uint16_t kMszipMark = 0x4B43;  // "CK"

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Space, plus tab through carriage return: tab, line feed, vertical tab, form feed and carriage
// return.
bool IsSpace(std::uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// Reads the body of a .x file (after its 16-byte header, or inflated) with the importer's rules
// for tokens and numbers, checking every count it declares against the bytes after it.
class Walk {
 public:
  // `float_bytes` is 4 or 8 according to the header. It sets the size of each binary float and of
  // each float-list item.
  Walk(std::span<const std::uint8_t> body, bool binary, unsigned float_bytes)
      : b_(body), binary_(binary), float_bytes_(float_bytes) {}

  // Stops just after the first line feed or carriage return. It also ends comment lines in
  // SkipSpace.
  void SkipFirstLine() {
    while (p_ < b_.size())
      if (b_[p_++] == '\n' || b_[p_ - 1] == '\r') return;
  }

  // The top level reads objects until the tokens run out. A stray "}" is passed over, and anything
  // unnamed here goes through Unknown, so the walk needs no templates.
  void File() {
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) return;
      if (name == "template") {
        // A template's body is never checked: after its GUID, tokens are skipped up to the first
        // "}".
        Head();
        Token();  // the GUID
        for (std::string_view t = Token(); t != "}"; t = Token())
          if (t.empty()) throw GrammarEnds{};
      } else if (name == "Frame") {
        Frame(1);
      } else if (name == "Mesh") {
        Mesh();
      } else if (name == "AnimTicksPerSecond") {
        Head();
        Int();
        ClosingBrace();
      } else if (name == "AnimationSet") {
        AnimationSet();
      } else if (name == "Material") {
        Material();
      } else if (name != "}") {
        Unknown();
      }
    }
  }

 private:
  // Both helpers stay inside the body once p_ has passed its end: Left gives 0 and At gives a zero
  // byte, so lookahead needs no bounds checks of its own.
  std::size_t Left() const { return p_ < b_.size() ? b_.size() - p_ : 0; }
  std::uint8_t At(std::size_t i) const { return p_ + i < b_.size() ? b_[p_ + i] : 0; }
  void Skip(std::uint64_t n) {
    // This is the only place that refuses a step past the end. Other moves clamp p_ or read an
    // empty token instead.
    if (n > Left()) throw Refused{"文件在一段数据中间结束"};
    p_ += static_cast<std::size_t>(n);
  }

  // `count` items of `numbers` numbers each must fit in the bytes after the count.
  void Need(std::uint32_t count, unsigned numbers, const char* what) const {
    // The cheapest number takes 4 bytes in binary and 2 in text (a digit and its separator). In
    // text, 1000 vertices of 3 numbers need at least 6000 bytes after the count. The 64-bit
    // product cannot overflow for a 32-bit count.
    const std::uint64_t least = std::uint64_t{count} * numbers * (binary_ ? 4 : 2);
    if (least > Left())
      throw Refused{"文件声明了 " + std::to_string(count) + " 个" + what + "，其后却只有 " +
                    std::to_string(Left()) + " 字节，装不下"};
  }

  void SkipSpace() {
    for (;;) {
      while (p_ < b_.size() && IsSpace(b_[p_]))
        ++p_;
      // Comments start with "//" or "#" and run to the end of their line; the loop repeats so that
      // several comment lines in a row are skipped.
      if (p_ >= b_.size() || !((At(0) == '/' && At(1) == '/') || At(0) == '#')) return;
      SkipFirstLine();
    }
  }

  std::string_view View(std::size_t from, std::size_t n) const {
    return {reinterpret_cast<const char*>(b_.data()) + from, n};
  }

  // The next name, string or delimiter ("" at the end). Binary numbers and lists are skipped
  // whole; unknown binary tokens read as the end, as the importer takes them.
  std::string_view Token() {
    // In text, each of ";", ",", "{" and "}" is a token of its own and also ends a word, so
    // "Mesh{" gives "Mesh" and then "{".
    if (!binary_) {
      SkipSpace();
      const std::size_t from = p_;
      while (p_ < b_.size() && !IsSpace(b_[p_])) {
        const std::uint8_t c = b_[p_];
        if (c == ';' || c == ',' || c == '{' || c == '}') {
          if (p_ == from) ++p_;
          break;
        }
        ++p_;
      }
      return View(from, p_ - from);
    }
    if (Left() < 2) return {};
    const std::uint16_t token = Le16(&b_[p_]);
    p_ += 2;
    switch (token) {
      case 1:    // name
      case 2: {  // string, followed by its terminating token
        if (Left() < 4) return {};
        const std::uint32_t n = Le32(&b_[p_]);
        p_ += 4;
        if (n > Left()) {
          // The importer takes a too long name as the end, and a too long string too unless
          // its length passes 2^31, which it would read as it stands.
          if (token == 1 || n <= 0x7FFFFFFF) return {};
          throw Refused{"文件中一个字符串的长度超出了文件"};
        }
        const std::string_view s = View(p_, n);
        // A string is followed by a two-byte token that ends it, skipped here with the string.
        Skip(std::uint64_t{n} + (token == 2 ? 2 : 0));
        return s;
      }
      case 3: Skip(4); return "<integer>";
      case 5: Skip(16); return "<guid>";
      case 6:
      case 7: {
        if (Left() < 4) return {};
        const std::uint32_t n = Le32(&b_[p_]);
        p_ += 4;
        // The importer steps over the list by a 32-bit product.
        Skip(static_cast<std::uint32_t>(n * (token == 6 ? 4 : float_bytes_)));
        return token == 6 ? "<int_list>" : "<flt_list>";
      }
      case 0x0a: return "{";
      case 0x0b: return "}";
      case 0x13: return ",";
      case 0x14: return ";";
      case 0x1f: return "template";
      default:
        // These ranges read as "<symbol>", which matches no object name. Any other token value
        // gives "", which ends the walk as the end of the file would.
        if ((token >= 0x0c && token <= 0x12) || (token >= 0x28 && token <= 0x34)) return "<symbol>";
        return {};
    }
  }

  // A binary number comes alone or from a list whose length the file gives; the importer reads
  // a zero without moving once the file has ended.
  void BinaryNumber(std::uint16_t list_token, unsigned bytes, std::uint32_t* value) {
    // A number is taken from the current list while one remains. Otherwise, the next token either
    // starts a list of the given type, with its length from the file, or counts as a single
    // number, with that token consumed.
    if (numbers_in_list_ == 0 && Left() >= 2) {
      const std::uint16_t token = Le16(&b_[p_]);
      p_ += 2;
      if (token == list_token && Left() >= 4) {
        numbers_in_list_ = Le32(&b_[p_]);
        p_ += 4;
      } else {
        numbers_in_list_ = 1;
      }
    }
    --numbers_in_list_;
    if (Left() >= bytes) {
      if (value) *value = Le32(&b_[p_]);
      p_ += bytes;
    } else {
      p_ = b_.size();
      if (value) *value = 0;
    }
  }

  std::uint32_t Int() {
    std::uint32_t value = 0;
    if (binary_) {
      BinaryNumber(6, 4, &value);
      return value;
    }
    SkipSpace();
    const bool negative = At(0) == '-';
    if (negative) ++p_;
    if (!IsDigit(At(0))) throw GrammarEnds{};
    while (p_ < b_.size() && IsDigit(b_[p_]))
      value = value * 10 + (b_[p_++] - '0');  // wraps past 32 bits, as the importer's does
    Separator();
    return negative ? 0u - value : value;
  }

  void Float() {
    // The value of a binary float is never needed, only its size.
    if (binary_) return BinaryNumber(7, float_bytes_, nullptr);
    SkipSpace();
    const auto starts = [&](std::string_view s) {
      return Left() >= s.size() && View(p_, s.size()) == s;
    };
    const auto starts_folded = [&](std::string_view s) {
      for (std::size_t i = 0; i < s.size(); ++i)
        if ((At(i) | 0x20) != s[i]) return false;
      return true;
    };
    // These special not-a-number spellings are stepped over by a fixed length, clamped to the
    // body, and must still be followed by a separator.
    if (starts("-1.#IND00") || starts("1.#IND00") || starts("1.#QNAN0")) {
      p_ = std::min(b_.size(), p_ + (At(3) == 'Q' ? 8 : 9));
      return Separator();
    }
    if (At(0) == '-' || At(0) == '+') ++p_;
    // "nan", "inf" and "infinity" are matched without regard to case after an optional sign; the
    // fold with 0x20 lowercases letters.
    if (starts_folded("nan") || starts_folded("inf")) {
      const bool infinity = starts_folded("infinity");
      p_ = std::min(b_.size(), p_ + (infinity ? 8 : 3));
      return Separator();
    }
    // A decimal point may be "." or ","; it counts as one only before a digit, so "5," ends the
    // number at the comma, which then serves as its separator.
    const auto point = [&] { return (At(0) == '.' || At(0) == ',') && IsDigit(At(1)); };
    if (!IsDigit(At(0)) && !point()) throw GrammarEnds{};
    while (IsDigit(At(0)))
      ++p_;
    if (point()) {
      ++p_;
      while (IsDigit(At(0)))
        ++p_;
    } else if (At(0) == '.') {
      ++p_;
    }
    if (At(0) == 'e' || At(0) == 'E') {
      ++p_;
      if (At(0) == '-' || At(0) == '+') ++p_;
      if (!IsDigit(At(0))) throw GrammarEnds{};
      while (IsDigit(At(0)))
        ++p_;
    }
    Separator();
  }

  void Floats(int n) {
    for (int i = 0; i < n; ++i)
      Float();
  }
  void Vector(int n) {
    Floats(n);
    // The separator after a vector is optional, where the one after each number is required.
    TestSeparator();
  }

  void Separator() {
    if (binary_) return;
    const std::string_view t = Token();
    if (t != ";" && t != ",") throw GrammarEnds{};
  }
  void Semicolon() {
    if (!binary_ && Token() != ";") throw GrammarEnds{};
  }
  void TestSeparator() {
    if (binary_) return;
    SkipSpace();
    if (At(0) == ';' || At(0) == ',') ++p_;
  }
  void ClosingBrace() {
    if (Token() != "}") throw GrammarEnds{};
  }
  void Head() {
    // The opening brace may come first or after one other token, such as an object's name: "Mesh
    // box {" and "Mesh {" both pass.
    if (Token() != "{" && Token() != "{") throw GrammarEnds{};
  }
  void String() {
    if (binary_) {
      Token();
      return;
    }
    SkipSpace();
    if (At(0) != '"') throw GrammarEnds{};
    ++p_;
    while (p_ < b_.size() && b_[p_] != '"')
      ++p_;
    // A string must be closed by a quote immediately followed by ";"; a string that runs to the
    // end of the body ends the walk.
    if (p_ + 1 >= b_.size() || b_[p_ + 1] != ';') throw GrammarEnds{};
    p_ += 2;
  }
  // Steps over an object the importer does not read: to its opening brace, then to the brace
  // that closes it.
  void Unknown() {
    // Everything up to the object's opening brace is skipped, then braces are counted until the
    // matching close; nested unknown objects are passed over as they are.
    for (std::string_view t = Token(); t != "{"; t = Token())
      if (t.empty()) throw GrammarEnds{};
    for (int depth = 1; depth > 0;) {
      const std::string_view t = Token();
      if (t.empty()) throw GrammarEnds{};
      depth += t == "{" ? 1 : t == "}" ? -1 : 0;
    }
  }

  void Frame(int depth) {
    // The limit bounds the recursion of nested frames, so deep nesting in a file cannot exhaust
    // the stack.
    if (depth > kMaxFrameDepth)
      throw Refused{"框架嵌套超过 " + std::to_string(kMaxFrameDepth) + " 层"};
    Head();
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      if (name == "Frame") {
        Frame(depth + 1);
      } else if (name == "FrameTransformMatrix") {
        Head();
        Floats(16);
        Semicolon();
        ClosingBrace();
      } else if (name == "Mesh") {
        Mesh();
      } else {
        Unknown();
      }
    }
  }

  // Faces: a count (which must be `required` where one is), then per face its corner count and
  // corners.
  std::uint32_t Faces(const char* what, const std::uint32_t* required = nullptr) {
    const std::uint32_t faces = Int();
    // Normal faces must match the mesh's face count. Any other count ends the walk without a
    // refusal.
    if (required && faces != *required) throw GrammarEnds{};
    Need(faces, 1, what);
    for (std::uint32_t f = 0; f < faces; ++f) {
      const std::uint32_t corners = Int();
      // A corner count is checked against the limit before its corners are read. Need then checks
      // that the corners fit in the remaining bytes.
      if (corners > kMaxFaceCorners)
        throw Refused{"文件中有一个面声明了 " + std::to_string(corners) + " 个角（最多 " +
                      std::to_string(kMaxFaceCorners) + " 个）"};
      Need(corners, 1, "面的顶点索引");
      for (std::uint32_t k = 0; k < corners; ++k)
        Int();
      TestSeparator();
    }
    return faces;
  }

  void Mesh() {
    Head();
    const std::uint32_t vertices = Int();
    Need(vertices, 3, "顶点");
    for (std::uint32_t v = 0; v < vertices; ++v)
      Vector(3);
    // The face count is kept so that the normals' faces and the material list can be checked
    // against it.
    const std::uint32_t faces = Faces("面");
    int coord_sets = 0, colour_sets = 0;
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      if (name == "MeshNormals") {
        Head();
        const std::uint32_t normals = Int();
        Need(normals, 3, "法线");
        for (std::uint32_t v = 0; v < normals; ++v)
          Vector(3);
        Faces("法线面", &faces);
        ClosingBrace();
      } else if (name == "MeshTextureCoords") {
        Head();
        // At most 8 sets each of texture coordinates and vertex colours are allowed; a ninth set
        // ends the walk.
        if (++coord_sets > 8) throw GrammarEnds{};
        const std::uint32_t coords = Int();
        if (coords != vertices) throw GrammarEnds{};
        Need(coords, 2, "纹理坐标");
        for (std::uint32_t v = 0; v < coords; ++v)
          Vector(2);
        ClosingBrace();
      } else if (name == "MeshVertexColors") {
        Head();
        if (++colour_sets > 8) throw GrammarEnds{};
        const std::uint32_t colours = Int();
        if (colours != vertices) throw GrammarEnds{};
        // Each colour entry is a vertex index and four colour numbers, so Need counts 5 numbers
        // per entry.
        Need(colours, 5, "顶点颜色");
        for (std::uint32_t v = 0; v < colours; ++v) {
          // A colour's vertex index must name an existing vertex.
          if (Int() >= vertices) throw GrammarEnds{};
          Vector(4);
          if (!binary_) TestSeparator();
        }
        ClosingBrace();
      } else if (name == "MeshMaterialList") {
        MaterialList(faces);
      } else if (name == "XSkinMeshHeader") {
        Head();
        for (int i = 0; i < 3; ++i)
          Int();
        ClosingBrace();
      } else if (name == "SkinWeights") {
        Head();
        String();
        const std::uint32_t weights = Int();
        // Each weight has an index and a weight, and the matrix of 16 floats follows the weights.
        Need(weights, 2, "蒙皮权重");
        for (std::uint32_t w = 0; w < weights; ++w)
          Int();
        for (std::uint32_t w = 0; w < weights; ++w)
          Float();
        Floats(16);
        Semicolon();
        ClosingBrace();
      } else {
        Unknown();
      }
    }
  }

  void MaterialList(std::uint32_t faces) {
    Head();
    const std::uint32_t materials = Int();
    Need(materials, 1, "材质");
    const std::uint32_t indices = Int();
    // The list gives either one material per face or a single index for all faces.
    if (indices != faces && indices != 1) throw GrammarEnds{};
    Need(indices, 1, "面的材质编号");
    for (std::uint32_t i = 0; i < indices; ++i)
      Int();
    // An extra ";" after the last index is consumed, so it cannot be read as a token of the
    // material list.
    if (!binary_ && At(0) == ';') ++p_;
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      // A "{ name }" entry refers to a material by name; only its name token and closing brace are
      // read.
      if (name == "{") {
        Token();
        ClosingBrace();
      } else if (name == "Material") {
        Material();
      } else if (name != ";") {
        Unknown();
      }
    }
  }

  void Material() {
    Head();
    // A material holds a colour of 4 floats, a single float, and two vectors of 3 floats.
    Vector(4);
    Float();
    Vector(3);
    Vector(3);
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      if (name == "TextureFilename" || name == "TextureFileName" || name == "NormalmapFilename" ||
          name == "NormalmapFileName") {
        Head();
        String();
        ClosingBrace();
      } else {
        Unknown();
      }
    }
  }

  void AnimationSet() {
    Head();
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      if (name == "Animation")
        Animation();
      else
        Unknown();
    }
  }

  void Animation() {
    Head();
    for (;;) {
      const std::string_view name = Token();
      if (name.empty()) throw GrammarEnds{};
      if (name == "}") return;
      if (name == "AnimationKey") {
        AnimationKey();
      } else if (name == "{") {
        Token();
        ClosingBrace();
      } else {
        Unknown();
      }
    }
  }

  void AnimationKey() {
    Head();
    const std::uint32_t type = Int();
    const std::uint32_t keys = Int();
    // Each key needs at least its time and its value count, hence 2 numbers per key.
    Need(keys, 2, "动画关键帧");
    for (std::uint32_t k = 0; k < keys; ++k) {
      Int();  // its time
      const std::uint32_t values = Int();
      // Only these pairs of type and value count are allowed: type 0 takes 4 values, types 1 and 2
      // take 3, and types 3 and 4 take 16. Any other pair ends the walk.
      if (type == 0 && values == 4) {
        Floats(4);
        Semicolon();
      } else if ((type == 1 || type == 2) && values == 3) {
        Vector(3);
      } else if ((type == 3 || type == 4) && values == 16) {
        Floats(16);
        Semicolon();
      } else {
        throw GrammarEnds{};
      }
      Separator();
    }
    ClosingBrace();
  }

  std::span<const std::uint8_t> b_;
  std::size_t p_ = 0;
  bool binary_;
  unsigned float_bytes_;
  std::uint32_t numbers_in_list_ = 0;
};

// The body of a compressed file as the importer inflates it: blocks of a 16-bit length and
// "CK", each raw deflate data whose dictionary is the block before.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> packed) {
  // A first pass over the block headers checks lengths and marks and counts the blocks before
  // anything is allocated. Blocks are read from byte 6 of the body, each with a 4-byte header
  // ahead of its data.
  std::size_t blocks = 0;
  for (std::size_t at = 6; at + 3 < packed.size(); at += 4 + std::size_t{Le16(&packed[at])}) {
    if (Le16(&packed[at]) >= kMszipBlock) throw Refused{"压缩块的长度不对"};
    if (Le16(&packed[at + 2]) != kMszipMark) throw Refused{"压缩块缺少 CK 标记"};
    ++blocks;
  }
  // Each block inflates to at most one block buffer, so the block count bounds the inflated size
  // by blocks times kMszipBlock.
  if (blocks > kMaxModelBytes / kMszipBlock)
    throw Refused{"解压后会超过 " + std::to_string(kMaxModelBytes >> 20) + " MB"};
  z_stream z{};
  // Negative window bits select raw deflate data with no zlib header, read here block by block.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw Refused{"无法解压"};
  std::vector<std::uint8_t> body, block(kMszipBlock);
  try {
    for (std::size_t at = 6; at + 3 < packed.size();) {
      const std::size_t n = Le16(&packed[at]);
      at += 4;
      // The last block may claim up to two bytes beyond the end; only the bytes present are passed
      // to zlib.
      if (at + n > packed.size() + 2) throw Refused{"文件在压缩块中间结束"};
      const std::size_t in = std::min(n, packed.size() - at);
      if (in > 0) {
        z.next_in = const_cast<Bytef*>(&packed[at]);
        z.avail_in = static_cast<uInt>(in);
        z.next_out = block.data();
        z.avail_out = kMszipBlock;
        const int result = inflate(&z, Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) throw Refused{"压缩数据已损坏"};
        const uInt made = kMszipBlock - z.avail_out;
        // After each block the stream is reset and primed with that block's output, so the next
        // block can refer back to it.
        inflateReset(&z);
        inflateSetDictionary(&z, block.data(), made);
        body.insert(body.end(), block.begin(), block.begin() + made);
      }
      at += n;
    }
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
  return body;
}

// A text file in UTF-16 or UTF-32 (with its byte-order mark) narrowed to one byte a
// character: the importer reads it converted to UTF-8, where only names and strings, never the
// numbers, take more than one byte.
std::vector<std::uint8_t> Narrow(std::span<const std::uint8_t> file, unsigned width, bool big) {
  std::vector<std::uint8_t> out;
  out.reserve(file.size() / width);
  // Reading starts after the one byte-order mark character. Each code unit is assembled in the
  // file's byte order, and anything not ASCII becomes "?", one byte per character.
  for (std::size_t i = width; i + width <= file.size(); i += width) {
    std::uint32_t c = 0;
    for (unsigned k = 0; k < width; ++k)
      c |= std::uint32_t{file[i + k]} << (8 * (big ? width - 1 - k : k));
    out.push_back(c < 0x80 ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'});
  }
  return out;
}

}  // namespace

std::string CheckXCounts(std::span<const std::uint8_t> file) {
  try {
    if (file.size() > kMaxModelBytes)
      throw Refused{"文件超过 " + std::to_string(kMaxModelBytes >> 20) + " MB"};
    // UTF-32 marks are tested before UTF-16 marks, because a little-endian UTF-32 mark begins with
    // the UTF-16 one. The narrowed copy must outlive `file`, which then views it.
    std::vector<std::uint8_t> narrowed;
    const auto starts = [&](std::initializer_list<std::uint8_t> bom) {
      return file.size() >= bom.size() && std::equal(bom.begin(), bom.end(), file.begin());
    };
    if (starts({0xFF, 0xFE, 0, 0}) || starts({0, 0, 0xFE, 0xFF})) {
      narrowed = Narrow(file, 4, file[0] == 0);
      file = narrowed;
    } else if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) {
      narrowed = Narrow(file, 2, file[0] == 0xFE);
      file = narrowed;
    } else if (starts({0xEF, 0xBB, 0xBF})) {
      file = file.subspan(3);
    }
    const auto field = [&](std::size_t at) {
      return std::string_view(reinterpret_cast<const char*>(file.data()) + at, 4);
    };
    // The header has a 4-byte magic, a format field at byte 8 and a float size at byte 12, so
    // anything shorter than 16 bytes is refused.
    if (file.size() < 16 || field(0) != "xof ") return "不是 DirectX .x 文件";
    const std::string_view format = field(8);
    // "bzip" is both binary and compressed, "tzip" is compressed text, "bin " is binary and "txt "
    // is plain text.
    const bool binary = format == "bin " || format == "bzip";
    const bool compressed = format == "tzip" || format == "bzip";
    if (!binary && !compressed && format != "txt ") return "不支持的 .x 文件格式";
    if (field(12) != "0032" && field(12) != "0064") return "不支持的 .x 浮点数长度";
    std::vector<std::uint8_t> inflated;
    std::span<const std::uint8_t> body = file.subspan(16);
    if (compressed) {
      inflated = Inflate(body);
      body = inflated;
    }
    Walk walk(body, binary, field(12) == "0064" ? 8 : 4);
    // In plain text, the rest of the header's line is skipped before the first token.
    if (!compressed && !binary) walk.SkipFirstLine();
    walk.File();
  } catch (const GrammarEnds&) {
  } catch (const Refused& refused) {
    return refused.why;
  }
  return {};
}

}  // namespace tarvel::big3d
