#pragma once

#include "base/NotificationNames.h"

/** The names of the notifications the main window sends or listens to on the
    "Globals" bus: the system's notification names. */
namespace MainWindowMessages = NotificationNames;
