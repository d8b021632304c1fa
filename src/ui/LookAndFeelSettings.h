#pragma once

/**
    What the look-and-feel asks of the running application while it draws: the options
    that change drawing ("hippyMode", "alwaysShowWidgetGroup", "alwaysShowRadioGroup",
    "alwaysShowLockedWidgets", "excludeLabelWidgetsFromLockIndication") and whether the
    panel view is in edit mode.

    The application installs its implementation with VantorLookAndFeel::setSettings;
    until then (and in tools and tests) the options keep their catalogue defaults and
    edit mode is off.

    Threads: asked on the message thread while painting.
*/
class LookAndFeelSettings
{
public:
    virtual ~LookAndFeelSettings() = default;

    /** The boolean option of that key (an OptionKeys constant). */
    virtual bool getBoolOption (const char* key) const = 0;

    /** True while the panel view is in edit mode. */
    virtual bool isPanelEditMode() const = 0;
};
