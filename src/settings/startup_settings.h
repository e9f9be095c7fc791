#pragma once
// What the station takes from the settings file when it starts: the port and its line
// settings, and the two sensor resolutions. The keys come in pairs that are used together:
// "Port" with "Settings" and "GYRO_Resolution" with "ACC_Resolution". A pair with a missing or
// empty key takes its defaults; so does a pair holding a value the station cannot use (a port
// that is neither 1..16, a device path nor SIM; line settings the port refuses; a resolution
// outside kMinResolution..kMaxResolution), and then one message per ignored key says so.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/line_settings.h"
#include "serial/port_name.h"

namespace tarvel::settings {

inline constexpr std::string_view kIniSection = "COM";
inline constexpr double kDefaultAccResolution = 16384.0;
inline constexpr double kDefaultGyroResolution = 32.8;

struct StartupSettings {
  serial::PortName port;               // port 1
  serial::LineSettings line_settings;  // 115200,n,8,1
  double acc_resolution = kDefaultAccResolution;
  double gyro_resolution = kDefaultGyroResolution;
  // One message line (UTF-8) for every stored value that was ignored.
  std::vector<std::string> ignored;
};

// The resolutions the station takes, both ends included. The read-outs show a raw count (16
// bits, at most 32768 either way) divided by the resolution with three decimals. At 0.001 the
// largest read-out is 32768000.000, twelve characters, still readable in its label; below it
// the text grows by a digit per decade, to hundreds of digits or "inf" near the bottom of the
// double range. At 1,000,000 a full-scale count still reads 0.033; far above it every read-out
// would be 0.000 whatever the sensor does. Real parts lie well inside: gyroscopes 16.4 to 131
// LSB/dps, accelerometers 2048 to 16384 LSB/g.
inline constexpr double kMinResolution = 0.001;
inline constexpr double kMaxResolution = 1'000'000.0;

// Whether `value` can be a sensor resolution: within kMinResolution..kMaxResolution (NaN is
// not). The start-up reading and "可视化配置" both go by this.
bool IsUsableResolution(double value);
// What the resolution window says when it refuses a value by that rule (UTF-8).
inline constexpr std::string_view kResolutionRangeMessage =
    "分辨率必须是 0.001 到 1000000 之间的数字，请重新输入。";

// Reads the four keys through `read_value` (key -> stored text, "" when missing), in the order
// "Settings", "Port", "GYRO_Resolution", "ACC_Resolution".
StartupSettings ResolveStartupSettings(
    const std::function<std::string(std::string_view key)>& read_value);

}  // namespace tarvel::settings
