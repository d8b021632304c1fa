// The program's entry point: JUCE's standard application start-up.
#include "app/TheVantorApplication.h"

START_JUCE_APPLICATION (TheVantorApplication)
