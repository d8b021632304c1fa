/*
 * Holds the one shared output pointer, null until set() stores one.
 */
#include "widgets/WidgetOSCOutput.h"

std::atomic<WidgetOSCOutput*> WidgetOSCOutput::current { nullptr };
