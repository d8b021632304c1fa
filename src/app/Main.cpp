// The program's entry point: JUCE's standard application start-up, after the window
// system has been prepared.
#include "app/TheVantorApplication.h"
#include "app/WindowSystemPreparation.h"

JUCE_CREATE_APPLICATION_DEFINE (TheVantorApplication)

int main (int argc, char* argv[])
{
    prepareWindowSystemForBareServers();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
