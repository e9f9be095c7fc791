#pragma once
// The text of a CSV log as UTF-8, from the bytes the station wrote: UTF-8 after a byte-order
// mark, which is checked and left out; on a Windows with a Chinese code page (936, the suite's
// default there; its second run has 1252) the ANSI code page instead, read back as GB18030
// (Wine has no GB18030 and reads its GBK subset).

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel::test_support {

inline std::string LogText(const std::string& bytes) {
  const std::string bom = "\xEF\xBB\xBF";
#ifdef _WIN32
  if (GetACP() == 936) {
    EXPECT_NE(bytes.substr(0, bom.size()), bom) << "a Chinese code page keeps its own encoding";
    const UINT gb18030 = IsValidCodePage(54936) ? 54936 : 936;
    const int size = static_cast<int>(bytes.size());
    const int wide_size = MultiByteToWideChar(gb18030, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(gb18030, 0, bytes.data(), size, wide.data(), wide_size);
    const int utf8_size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(utf8_size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, text.data(), utf8_size, nullptr,
                        nullptr);
    return text;
  }
#endif
  EXPECT_EQ(bytes.substr(0, bom.size()), bom);
  return bytes.substr(std::min(bom.size(), bytes.size()));
}

}  // namespace tarvel::test_support
