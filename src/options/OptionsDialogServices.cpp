/*
 * Holds the one shared set of application hooks, built on first use.
 */
#include "options/OptionsDialogServices.h"

OptionsDialogServices& OptionsDialogServices::get()
{
    static OptionsDialogServices services;
    return services;
}
