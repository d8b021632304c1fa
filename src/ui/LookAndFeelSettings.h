#pragma once

/**
    What the look-and-feel asks of the running application while it draws: the options
    that change drawing ("hippyMode", "alwaysShowWidgetGroup", "alwaysShowRadioGroup",
    "alwaysShowLockedWidgets", "excludeLabelWidgetsFromLockIndication") and whether the
    panel view is in edit mode.

    This base answers from the options store (each option with its catalogue default)
    and knows no edit mode; the application installs a subclass that asks the main
    window (VantorLookAndFeel::setSettings), and tests install their own.

    Threads: asked on the message thread while painting.
*/
class LookAndFeelSettings
{
public:
    virtual ~LookAndFeelSettings() = default;

    /** The boolean option of that key (an OptionKeys constant). */
    virtual bool getBoolOption (const char* key) const;

    /** True while the panel view is in edit mode. */
    virtual bool isPanelEditMode() const;
};
