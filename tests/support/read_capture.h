#pragma once
// Reads a whole capture file for the tests that check what was recorded. The suites that
// include it link `capture`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_file.h"

namespace tarvel::test_support {

// Every record of the capture at `path` (a failed open fails the test); the header and whether
// the index had to be rebuilt go to `header` and `index_rebuilt` when given.
inline std::vector<capture::Record> ReadCapture(const std::filesystem::path& path,
                                                capture::Header* header = nullptr,
                                                bool* index_rebuilt = nullptr) {
  capture::Reader reader;
  std::string why;
  EXPECT_TRUE(reader.Open(path, &why)) << why;
  if (header) *header = reader.header();
  if (index_rebuilt) *index_rebuilt = reader.index_rebuilt();
  std::vector<capture::Record> records;
  for (capture::Record r; reader.Next(&r);)
    records.push_back(r);
  return records;
}

}  // namespace tarvel::test_support
