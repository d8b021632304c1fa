/*
 * Defines the process-wide pointer, null until a setCurrent call stores one.
 */
#include "ui/MainWindowServices.h"

std::atomic<MainWindowServices*> MainWindowServices::current { nullptr };
