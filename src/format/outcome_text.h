#pragma once
// How the message log words the outcome of a file job (a save, an export, a recording, a
// replay), so that every job reads alike and a failure always says why:
//   done:   "已<job>: <file><detail>"                 已保存图片: D:\数据\a.png
//   failed: "<job>失败: <file> 原因: <reason><after>"  保存图片失败: D:\数据\a.png 原因:
//   磁盘空间不足
// `job` is the job as the user asked for it ("保存图片", "导出数据", "保存参数"); the reason is
// already in the user's words (SystemErrorText, or a reader's own). UTF-8, plain C++.

#include <string>
#include <string_view>

namespace tarvel::format {

std::string DoneLine(std::string_view job, std::string_view file, std::string_view detail = {});
std::string FailedLine(std::string_view job, std::string_view file, std::string_view reason,
                       std::string_view after = {});

}  // namespace tarvel::format
