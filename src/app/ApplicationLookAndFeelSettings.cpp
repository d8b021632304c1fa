/*
 * Forwards the panel edit query to the free function; without the :: the method would call itself
 * endlessly.
 */
#include "app/ApplicationLookAndFeelSettings.h"

#include "app/TheVantorApplication.h"

bool ApplicationLookAndFeelSettings::isPanelEditMode() const
{
    return ::isPanelEditMode();
}
