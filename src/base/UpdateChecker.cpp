/*
 * Answers a manual check with a fixed message; neither the automatic-check choice nor the stored
 * feed address is consulted.
 */
#include "base/UpdateChecker.h"

#include "base/DialogService.h"

UpdateChecker& UpdateChecker::getInstance()
{
    static UpdateChecker checker;
    return checker;
}

juce::String UpdateChecker::getCheckNowMessage()
{
    return "Korvane updates come with your distribution's packages.\n\n"
           "Use your package manager to look for a newer version of Korvane.";
}

void UpdateChecker::checkNow()
{
    DialogService::showMessage (DialogService::Icon::info, "Information", getCheckNowMessage());
}

juce::String UpdateChecker::getDefaultAppcastUrl()
{
    // One operand must be a juce::String, as two character pointers cannot be added.
    return juce::String (updateServer) + appcastPath;
}
