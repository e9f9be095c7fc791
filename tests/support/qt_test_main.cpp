// main() for test programs that need a QApplication (widgets, timers, signals). Tests draw
// offscreen unless told otherwise, also when CTest lists them, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#ifdef _WIN32
  // Under Wine a test program that read pictures on a worker thread now and then never ends
  // after its tests: the end of the process waits while the libraries are unloaded. The
  // result is in and written out, so the program ends here.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
