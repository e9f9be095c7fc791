#pragma once
// The text of a CSV log as UTF-8, from the bytes the station wrote: on Windows they are in the
// ANSI code page, read back as GB18030 (the suite runs there with code page 936, as on a Chinese
// PC, which this checks; Wine has no GB18030 and reads its GBK subset); elsewhere they are
// UTF-8 after a byte-order mark, which is checked and left out.

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::test_support {

inline std::string LogText(const std::string& bytes) {
#ifdef _WIN32
  EXPECT_EQ(GetACP(), 936u) << "the suite runs with a Chinese code page (LC_ALL=zh_CN.UTF-8)";
  const UINT gb18030 = IsValidCodePage(54936) ? 54936 : 936;
  const int size = static_cast<int>(bytes.size());
  const int wide_size = MultiByteToWideChar(gb18030, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(gb18030, 0, bytes.data(), size, wide.data(), wide_size);
  const int utf8_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(utf8_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, text.data(), utf8_size, nullptr, nullptr);
  return text;
#else
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(bytes.substr(0, bom.size()), bom);
  return bytes.substr(std::min(bom.size(), bytes.size()));
#endif
}

}  // namespace tarvel::test_support
