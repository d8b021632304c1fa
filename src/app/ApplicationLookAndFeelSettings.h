#pragma once

#include "ui/LookAndFeelSettings.h"

/**
    What the application tells its look-and-feel while it draws: the options come from
    the options store (as in the base), the panel edit mode from the main window.

    Threads: message thread.
*/
class ApplicationLookAndFeelSettings : public LookAndFeelSettings
{
public:
    bool isPanelEditMode() const override;
};
