#include "options/OptionsDialog.h"

OptionsDialog::OptionsDialog()
{
    setSize (800, 600);
}

OptionsDialog::~OptionsDialog() = default;
