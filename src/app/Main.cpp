// The program's entry point: JUCE's standard application start-up, after the window
// system has been prepared.
#include "app/TheVantorApplication.h"
#include "base/WindowSystemPreparation.h"

#include <csignal>

JUCE_CREATE_APPLICATION_DEFINE (TheVantorApplication)

int main (int argc, char* argv[])
{
    // A peer that goes away (a closed socket, pipe or display connection) must show up
    // as a failed write, not end the program in the middle of a performance.
    std::signal (SIGPIPE, SIG_IGN);
    prepareWindowSystemForBareServers();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
