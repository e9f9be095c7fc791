/*
 * On X11 builds, flushes Qt's xcb connection so queued window requests reach the server now;
 * without xcb or an application it does nothing.
 */
#include "platform/window_system.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace tarvel::platform {

void SendWindowRequestsNow() {
#if QT_CONFIG(xcb)
  if (const auto* x11 =
          qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
  }
#endif
}

}  // namespace tarvel::platform
