#include "widgets/VantorLabel.h"

VantorLabel::VantorLabel (RackSpace* owner) : VantorWidget (owner) {}
VantorLabel::~VantorLabel() = default;
