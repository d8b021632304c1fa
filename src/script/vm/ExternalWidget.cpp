#include "script/vm/ExternalWidget.h"
#include "script/vm/KVScriptSystemServices.h"
#include "script/vm/KVScriptRackspace.h"

bool ExternalWidget::bind (const juce::String& rackspace, const juce::String& widgetHandle)
{
    rackspaceName = rackspace;
    widgetName = widgetHandle;

    auto* services = KVScriptSystemServices::getInstance();

    if (services == nullptr)
        return false;

    auto* found = rackspace == "GLOBAL RACKSPACE" ? services->getGlobalRackspace()
                                                  : services->findRackspaceByName (rackspace);

    if (found == nullptr)
        return false;

    widget = found->findWidgetByHandle (widgetHandle);
    return widget != nullptr;
}
