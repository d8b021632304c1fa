/*
 * Holds the one shared service table, built on first use.
 */
#include "ui/UIToolkitServices.h"

UIToolkitServices& UIToolkitServices::get()
{
    static UIToolkitServices services;
    return services;
}
